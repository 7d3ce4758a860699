/*
 * Holds raw pointers to the sd-bus entry points, each typed with decltype from the function it
 * points to. A private constructor fills them once, and callers reach the one instance through
 * Get.
 */
#pragma once
// The sd-bus functions the system bus client uses, from libsystemd opened
// at run time.
#include <systemd/sd-bus.h>

#include <string>

namespace sysbus {

// Callers check Usable before calling any pointer; when it is false, some or all pointers are null
// and Problem says why.
struct SdBusLibrary {
    decltype(&::sd_bus_open_system) openSystem = nullptr;
    decltype(&::sd_bus_close) close = nullptr;
    decltype(&::sd_bus_unref) unref = nullptr;
    decltype(&::sd_bus_message_new_method_call) messageNewMethodCall = nullptr;
    decltype(&::sd_bus_message_append) messageAppend = nullptr;
    decltype(&::sd_bus_message_unref) messageUnref = nullptr;
    decltype(&::sd_bus_message_get_error) messageGetError = nullptr;
    decltype(&::sd_bus_message_get_errno) messageGetErrno = nullptr;
    decltype(&::sd_bus_message_peek_type) messagePeekType = nullptr;
    decltype(&::sd_bus_message_enter_container) messageEnterContainer = nullptr;
    decltype(&::sd_bus_message_read) messageRead = nullptr;
    decltype(&::sd_bus_message_exit_container) messageExitContainer = nullptr;
    decltype(&::sd_bus_message_skip) messageSkip = nullptr;
    decltype(&::sd_bus_call_async) callAsync = nullptr;
    decltype(&::sd_bus_slot_unref) slotUnref = nullptr;
    decltype(&::sd_bus_process) process = nullptr;
    decltype(&::sd_bus_wait) wait = nullptr;
    decltype(&::sd_bus_match_signal_async) matchSignalAsync = nullptr;
    decltype(&::sd_bus_add_match_async) addMatchAsync = nullptr;
    // For the DDE conversations: the session bus and values of any type.
    decltype(&::sd_bus_open_user) openUser = nullptr;
    decltype(&::sd_bus_message_append_basic) messageAppendBasic = nullptr;
    decltype(&::sd_bus_message_open_container) messageOpenContainer = nullptr;
    decltype(&::sd_bus_message_close_container) messageCloseContainer = nullptr;
    decltype(&::sd_bus_message_read_basic) messageReadBasic = nullptr;

    // The one instance, built on first use.
    static const SdBusLibrary& Get();
    bool Usable() const { return m_usable; }
    // Empty when usable; otherwise the loader's error, or "no " followed by the name of the first
    // function that was missing.
    const std::string& Problem() const { return m_problem; }

  private:
    // Private, so that the instance made by Get is the only one.
    SdBusLibrary();
    bool m_usable = false;
    std::string m_problem;
};

}  // namespace sysbus
