// Helper of bench/x11_keys_bench.py, on the display named by DISPLAY:
//   bench_x11_keys windows N PREFIX     opens N windows "PREFIX<i>" and waits
//   bench_x11_keys lookup TITLE RUNS    median milliseconds of one exact lookup
//   bench_x11_keys type FILE            SendKeys of the file's text (key delay
//                                       0; the keystroke language's own
//                                       characters braced), then F12
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "common/send_keys.h"
#include "common/window_lookup.h"
#include "platform/keyboard.h"

namespace {

int OpenWindows(int count, const std::string& prefix) {
    // A null display name makes xcb use DISPLAY; a failed connection exits with 1.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    // All windows are children of the first screen's root.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (int i = 0; i < count; ++i) {
        xcb_window_t w = xcb_generate_id(c);
        // Each window is 100x60 at 0,0 with no border, and a value mask of 0 sets no attributes.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const std::string title = prefix + std::to_string(i);
        // The title is stored in WM_NAME as an 8-bit STRING property, replacing any earlier value.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(c, w);
    }
    // xcb only sends the queued requests at flush, so "ready" is printed after it, and stdout is
    // flushed so the script sees the line at once.
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);
    // Blocks until a signal arrives, keeping the connection, and with it the windows, alive.
    pause();
    xcb_disconnect(c);
    return 0;
}

int Lookup(const std::string& title, int runs) {
    std::vector<double> ms;
    HWND found = kNoWindow;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        found = LookupWindowByTitle(title.c_str(), 0, 0, 0);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // Sorting and then indexing size/2 gives the median; with an even count it takes the upper
    // middle, e.g. 4 runs give index 2.
    std::sort(ms.begin(), ms.end());
    std::printf("%.3f %s\n", ms[ms.size() / 2], found != kNoWindow ? "found" : "missing");
    return 0;
}

int Type(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string keys;
    for (char c : text.str()) {
        // Each of these characters is wrapped in braces so SendKeys types it literally, e.g. "a+b"
        // becomes "a{+}b".
        if (std::strchr("+^%~(){}", c)) {
            keys += '{';
            keys += c;
            keys += '}';
        } else {
            keys += c;
        }
    }
    // Written before SendKeys so that call reads a key delay of 0.
    WriteProfileInt("System", "KeyDelay", 0);
    SendKeys(keys.c_str());
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    // Key 123 goes out as a down and up pair after the text, and Flush sends both before the wait.
    keyboard.SendVirtualKey(123, true);
    keyboard.SendVirtualKey(123, false);
    keyboard.Flush();
    // Keep the spare keys bound until the receiver has read the text.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A missing mode becomes empty and falls through to the usage message, which exits with 2.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "windows" && argc == 4) return OpenWindows(std::atoi(argv[2]), argv[3]);
    if (mode == "lookup" && argc == 4) return Lookup(argv[2], std::atoi(argv[3]));
    if (mode == "type" && argc == 3) return Type(argv[2]);
    std::fprintf(stderr,
                 "usage: bench_x11_keys windows N PREFIX | lookup TITLE RUNS | type FILE\n");
    return 2;
}
