// Screen pixels: one pixel of the root window read with GetImage, its
// channels found through the root visual's masks, whatever the depth.
#include <algorithm>
#include <bit>

#include "platform/desktop_facts.h"
#include "x11_connection.h"

namespace platform {
namespace {

constexpr std::uint32_t kAllPlanes = ~0u;
constexpr int kChannelBits = 8;
constexpr std::uint32_t kChannelMax = (1u << kChannelBits) - 1;

const xcb_visualtype_t* RootVisual(xcb_connection_t* xcb, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return nullptr;
    const xcb_screen_t* screen = screens.data;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual) return visuals.data;
    }
    return nullptr;
}

// The channel under `mask`, scaled to 8 bits.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const std::uint32_t max = mask >> std::countr_zero(mask);
    return max == kChannelMax ? value : (value * kChannelMax + max / 2) / max;
}

// How many bytes one pixel of this depth takes in a ZPixmap image.
int BytesPerPixel(xcb_connection_t* xcb, std::uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(xcb_get_setup(xcb)); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth) return formats.data->bits_per_pixel / kChannelBits;
    return 0;
}

// The pixel value in the image data (ZPixmap, one pixel), in the server's
// byte order.
std::uint32_t PixelValue(const std::uint8_t* data, int length, bool msbFirst) {
    std::uint32_t pixel = 0;
    const int bytes = length < 4 ? length : 4;
    for (int i = 0; i < bytes; ++i) {
        const int shift = msbFirst ? (bytes - 1 - i) * kChannelBits : i * kChannelBits;
        pixel |= static_cast<std::uint32_t>(data[i]) << shift;
    }
    return pixel;
}

}  // namespace

std::optional<std::uint32_t> ReadScreenPixel(int x, int y, std::string& reason) {
    auto lock = x11::Connection::Lock();
    x11::Connection* c = x11::Connection::Get();
    if (!c) {
        reason = "no X display";
        return std::nullopt;
    }
    const xcb_visualtype_t* visual = RootVisual(c->Xcb(), c->Screen());
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
        reason = "the screen has no true-colour visual";
        return std::nullopt;
    }
    auto image = c->Await(
        xcb_get_image_reply,
        xcb_get_image(c->Xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, c->Root(), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, kAllPlanes));
    if (!image || xcb_get_image_data_length(image.get()) <= 0) {
        reason = "the point is off the screen";
        return std::nullopt;
    }
    const int bytes =
        std::min(BytesPerPixel(c->Xcb(), image->depth), xcb_get_image_data_length(image.get()));
    const bool msbFirst = xcb_get_setup(c->Xcb())->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    const std::uint32_t pixel = PixelValue(xcb_get_image_data(image.get()), bytes, msbFirst);
    return Channel(pixel, visual->red_mask) | Channel(pixel, visual->green_mask) << 8 |
           Channel(pixel, visual->blue_mask) << 16;
}

}  // namespace platform
