/*
 * Routes each listed xcb and xkbcommon name through an address looked up at run time. XcbAvailable
 * and XcbSymbol search the optional library handles. VESK_XCB_LAZY wraps a name in a lambda whose
 * function-local static holds that address, cast to the real declaration's type, and the defines
 * below send every use of the name through it. The library headers come before any define, so
 * their declarations keep the true names that decltype(&::name) needs; defining the macros first
 * would rename those declarations instead. Each macro expansion is its own lambda with its own
 * static, so every place a name is written does its own first lookup, and the language makes that
 * initialization thread-safe.
 */
#pragma once
// The X11 client libraries (xcb and its extensions, xkbcommon) are opened on
// the first connection, not when a program starts: a macro run that never
// touches the display (most unattended runs) then pays nothing for them, and
// they are nine libraries with their dependencies. Every X11 source file gets
// this header first (CMake force-includes it); each call below goes through
// a pointer looked up once, at its first use. Only ConnectWithinLimits checks
// XcbAvailable(): every other call works on the connection it made.
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include "x11_xkb.h"

namespace platform::x11 {

// Whether the libraries could be opened; `reason` says why not.
bool XcbAvailable(const char** reason = nullptr);
// The address of an xcb function or variable, or null.
void* XcbSymbol(const char* name);

}  // namespace platform::x11

// decltype does not use the declared name, so the program holds no link-time
// reference to the libraries.
#define VESK_XCB_LAZY(name)                                                         \
    ([] {                                                                           \
        static const auto function =                                                \
            reinterpret_cast<decltype(&::name)>(::platform::x11::XcbSymbol(#name)); \
        return function;                                                            \
    }())

// Unlike the functions, xcb_screensaver_id is a variable, an xcb_extension_t object, so the lookup
// yields its address and the macro dereferences it. The name then stands for the library's own
// object, and taking its address gives the same pointer the extension library itself uses. The
// cast comes through static_cast from void*, not decltype, because the object is not called.
#define xcb_screensaver_id                                                                   \
    (*([] {                                                                                  \
        static auto* const data =                                                            \
            static_cast<xcb_extension_t*>(::platform::x11::XcbSymbol("xcb_screensaver_id")); \
        return data;                                                                         \
    }()))

// Inside its own replacement a macro's name is not expanded again, so the argument stays the plain
// name. #name then spells the symbol for XcbSymbol, and &::name takes its type from the header's
// declaration. A call such as xcb_bell_checked(c, 0) becomes a call through the returned pointer,
// with no link-time reference to the library.
#define xcb_bell_checked VESK_XCB_LAZY(xcb_bell_checked)
#define xcb_change_keyboard_mapping VESK_XCB_LAZY(xcb_change_keyboard_mapping)
#define xcb_change_property VESK_XCB_LAZY(xcb_change_property)
#define xcb_change_window_attributes VESK_XCB_LAZY(xcb_change_window_attributes)
#define xcb_change_window_attributes_checked VESK_XCB_LAZY(xcb_change_window_attributes_checked)
#define xcb_configure_window VESK_XCB_LAZY(xcb_configure_window)
#define xcb_configure_window_checked VESK_XCB_LAZY(xcb_configure_window_checked)
// xcb_connect is reached the same way as the rest; the availability check that the header comment
// ties to ConnectWithinLimits is what stands before its first use.
#define xcb_connect VESK_XCB_LAZY(xcb_connect)
#define xcb_connection_has_error VESK_XCB_LAZY(xcb_connection_has_error)
#define xcb_convert_selection VESK_XCB_LAZY(xcb_convert_selection)
#define xcb_create_window VESK_XCB_LAZY(xcb_create_window)
#define xcb_create_window_checked VESK_XCB_LAZY(xcb_create_window_checked)
#define xcb_depth_next VESK_XCB_LAZY(xcb_depth_next)
#define xcb_depth_visuals_iterator VESK_XCB_LAZY(xcb_depth_visuals_iterator)
#define xcb_destroy_window VESK_XCB_LAZY(xcb_destroy_window)
#define xcb_discard_reply VESK_XCB_LAZY(xcb_discard_reply)
#define xcb_disconnect VESK_XCB_LAZY(xcb_disconnect)
#define xcb_flush VESK_XCB_LAZY(xcb_flush)
#define xcb_format_next VESK_XCB_LAZY(xcb_format_next)
#define xcb_generate_id VESK_XCB_LAZY(xcb_generate_id)
#define xcb_get_extension_data VESK_XCB_LAZY(xcb_get_extension_data)
#define xcb_get_file_descriptor VESK_XCB_LAZY(xcb_get_file_descriptor)
#define xcb_get_geometry VESK_XCB_LAZY(xcb_get_geometry)
#define xcb_get_geometry_reply VESK_XCB_LAZY(xcb_get_geometry_reply)
#define xcb_get_image VESK_XCB_LAZY(xcb_get_image)
#define xcb_get_image_data VESK_XCB_LAZY(xcb_get_image_data)
#define xcb_get_image_data_length VESK_XCB_LAZY(xcb_get_image_data_length)
#define xcb_get_image_reply VESK_XCB_LAZY(xcb_get_image_reply)
#define xcb_get_input_focus VESK_XCB_LAZY(xcb_get_input_focus)
#define xcb_get_input_focus_reply VESK_XCB_LAZY(xcb_get_input_focus_reply)
#define xcb_get_keyboard_mapping VESK_XCB_LAZY(xcb_get_keyboard_mapping)
#define xcb_get_keyboard_mapping_keysyms VESK_XCB_LAZY(xcb_get_keyboard_mapping_keysyms)
#define xcb_get_keyboard_mapping_reply VESK_XCB_LAZY(xcb_get_keyboard_mapping_reply)
#define xcb_get_maximum_request_length VESK_XCB_LAZY(xcb_get_maximum_request_length)
#define xcb_get_modifier_mapping VESK_XCB_LAZY(xcb_get_modifier_mapping)
#define xcb_get_modifier_mapping_keycodes VESK_XCB_LAZY(xcb_get_modifier_mapping_keycodes)
// A long name splits over two lines with a backslash; the replacement is the same single
// expression as on the other lines.
#define xcb_get_modifier_mapping_keycodes_length \
    VESK_XCB_LAZY(xcb_get_modifier_mapping_keycodes_length)
#define xcb_get_modifier_mapping_reply VESK_XCB_LAZY(xcb_get_modifier_mapping_reply)
#define xcb_get_property VESK_XCB_LAZY(xcb_get_property)
#define xcb_get_property_reply VESK_XCB_LAZY(xcb_get_property_reply)
#define xcb_get_property_value VESK_XCB_LAZY(xcb_get_property_value)
#define xcb_get_property_value_length VESK_XCB_LAZY(xcb_get_property_value_length)
#define xcb_get_selection_owner VESK_XCB_LAZY(xcb_get_selection_owner)
#define xcb_get_selection_owner_reply VESK_XCB_LAZY(xcb_get_selection_owner_reply)
#define xcb_get_setup VESK_XCB_LAZY(xcb_get_setup)
#define xcb_get_window_attributes VESK_XCB_LAZY(xcb_get_window_attributes)
#define xcb_get_window_attributes_reply VESK_XCB_LAZY(xcb_get_window_attributes_reply)
#define xcb_grab_key_checked VESK_XCB_LAZY(xcb_grab_key_checked)
#define xcb_intern_atom VESK_XCB_LAZY(xcb_intern_atom)
#define xcb_intern_atom_reply VESK_XCB_LAZY(xcb_intern_atom_reply)
#define xcb_kill_client_checked VESK_XCB_LAZY(xcb_kill_client_checked)
#define xcb_map_window_checked VESK_XCB_LAZY(xcb_map_window_checked)
#define xcb_parse_display VESK_XCB_LAZY(xcb_parse_display)
#define xcb_poll_for_event VESK_XCB_LAZY(xcb_poll_for_event)
#define xcb_poll_for_reply VESK_XCB_LAZY(xcb_poll_for_reply)
#define xcb_prefetch_extension_data VESK_XCB_LAZY(xcb_prefetch_extension_data)
#define xcb_query_pointer VESK_XCB_LAZY(xcb_query_pointer)
#define xcb_query_pointer_reply VESK_XCB_LAZY(xcb_query_pointer_reply)
#define xcb_query_tree VESK_XCB_LAZY(xcb_query_tree)
#define xcb_query_tree_children VESK_XCB_LAZY(xcb_query_tree_children)
#define xcb_query_tree_children_length VESK_XCB_LAZY(xcb_query_tree_children_length)
#define xcb_query_tree_reply VESK_XCB_LAZY(xcb_query_tree_reply)
#define xcb_screen_allowed_depths_iterator VESK_XCB_LAZY(xcb_screen_allowed_depths_iterator)
#define xcb_screen_next VESK_XCB_LAZY(xcb_screen_next)
// The screensaver functions live in libxcb-screensaver, one of the handles XcbSymbol searches. The
// handles are tried in their listed order and the first one that resolves the name wins, as for
// every other entry.
#define xcb_screensaver_query_info VESK_XCB_LAZY(xcb_screensaver_query_info)
#define xcb_screensaver_query_info_reply VESK_XCB_LAZY(xcb_screensaver_query_info_reply)
#define xcb_send_event VESK_XCB_LAZY(xcb_send_event)
#define xcb_send_event_checked VESK_XCB_LAZY(xcb_send_event_checked)
#define xcb_set_input_focus VESK_XCB_LAZY(xcb_set_input_focus)
#define xcb_set_selection_owner VESK_XCB_LAZY(xcb_set_selection_owner)
#define xcb_setup_pixmap_formats_iterator VESK_XCB_LAZY(xcb_setup_pixmap_formats_iterator)
#define xcb_setup_roots_iterator VESK_XCB_LAZY(xcb_setup_roots_iterator)
// The XTEST functions resolve through the libxcb-xtest handle, the first in the list of handles.
#define xcb_test_fake_input VESK_XCB_LAZY(xcb_test_fake_input)
#define xcb_test_get_version VESK_XCB_LAZY(xcb_test_get_version)
#define xcb_test_get_version_reply VESK_XCB_LAZY(xcb_test_get_version_reply)
#define xcb_translate_coordinates VESK_XCB_LAZY(xcb_translate_coordinates)
#define xcb_translate_coordinates_reply VESK_XCB_LAZY(xcb_translate_coordinates_reply)
#define xcb_ungrab_key VESK_XCB_LAZY(xcb_ungrab_key)
#define xcb_unmap_window_checked VESK_XCB_LAZY(xcb_unmap_window_checked)
#define xcb_visualtype_next VESK_XCB_LAZY(xcb_visualtype_next)
// The xcb XKB extension functions are found through the libxcb-xkb handle; their signatures come
// from x11_xkb.h, included above, which decltype needs before these defines.
#define xcb_xkb_get_named_indicator VESK_XCB_LAZY(xcb_xkb_get_named_indicator)
#define xcb_xkb_get_named_indicator_reply VESK_XCB_LAZY(xcb_xkb_get_named_indicator_reply)
#define xcb_xkb_get_state VESK_XCB_LAZY(xcb_xkb_get_state)
#define xcb_xkb_get_state_reply VESK_XCB_LAZY(xcb_xkb_get_state_reply)
#define xcb_xkb_use_extension VESK_XCB_LAZY(xcb_xkb_use_extension)
#define xcb_xkb_use_extension_reply VESK_XCB_LAZY(xcb_xkb_use_extension_reply)
// These three come from libxkbcommon rather than an xcb library, yet they are looked up through
// the same handle list. Their types come from xkbcommon/xkbcommon.h, included above.
#define xkb_keysym_to_upper VESK_XCB_LAZY(xkb_keysym_to_upper)
#define xkb_keysym_to_utf32 VESK_XCB_LAZY(xkb_keysym_to_utf32)
#define xkb_utf32_to_keysym VESK_XCB_LAZY(xkb_utf32_to_keysym)
