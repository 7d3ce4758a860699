/*
 * Builds the single SdBusLibrary by loading libsystemd at run time and looking up each sd-bus
 * function it lists. The first thing that goes wrong is recorded, and the library counts as usable
 * only when nothing did.
 */
#include "sd_bus_library.h"

#include <vector>

#include "platform/dynamic_library.h"

namespace sysbus {

namespace {

// Names handed to OptionalLibrary, with the versioned name first.
const std::vector<std::string> kSystemdLibraryNames = {"libsystemd.so.0", "libsystemd.so"};

}  // namespace

const SdBusLibrary& SdBusLibrary::Get() {
    // Constructed once, on the first call; every later call shares it.
    static const SdBusLibrary library;
    return library;
}

SdBusLibrary::SdBusLibrary() {
    const platform::DynamicLibrary& library = platform::OptionalLibrary(kSystemdLibraryNames);
    // Without the library, every function pointer stays null and the loader's reason is kept.
    if (!library.Loaded()) {
        m_problem = library.LastError();
        return;
    }
    // Looks up one function by name, typed from the pointer's own declaration. Only the first
    // missing name is recorded, such as "no sd_bus_open_user".
    auto load = [&](auto& function, const char* name) {
        function = library.Function<std::remove_reference_t<decltype(function)>>(name);
        if (!function && m_problem.empty()) m_problem = std::string("no ") + name;
    };
    load(openSystem, "sd_bus_open_system");
    load(close, "sd_bus_close");
    load(unref, "sd_bus_unref");
    load(messageNewMethodCall, "sd_bus_message_new_method_call");
    load(messageAppend, "sd_bus_message_append");
    load(messageUnref, "sd_bus_message_unref");
    load(messageGetError, "sd_bus_message_get_error");
    load(messageGetErrno, "sd_bus_message_get_errno");
    load(messagePeekType, "sd_bus_message_peek_type");
    load(messageEnterContainer, "sd_bus_message_enter_container");
    load(messageRead, "sd_bus_message_read");
    load(messageExitContainer, "sd_bus_message_exit_container");
    load(messageSkip, "sd_bus_message_skip");
    load(callAsync, "sd_bus_call_async");
    load(slotUnref, "sd_bus_slot_unref");
    load(process, "sd_bus_process");
    load(wait, "sd_bus_wait");
    load(matchSignalAsync, "sd_bus_match_signal_async");
    load(addMatchAsync, "sd_bus_add_match_async");
    load(openUser, "sd_bus_open_user");
    load(messageAppendBasic, "sd_bus_message_append_basic");
    load(messageOpenContainer, "sd_bus_message_open_container");
    load(messageCloseContainer, "sd_bus_message_close_container");
    load(messageReadBasic, "sd_bus_message_read_basic");
    // Usable only when the library loaded and every lookup succeeded.
    m_usable = m_problem.empty();
}

}  // namespace sysbus
