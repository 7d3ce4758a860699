#include <cstring>

#include "platform/thread_display.h"
#include "x11_connection.h"

extern char** environ;

namespace platform {

namespace {

thread_local std::optional<std::string> t_display;

constexpr char kDisplayPrefix[] = "DISPLAY=";

}  // namespace

ScopedThreadDisplay::ScopedThreadDisplay(const std::string& display) : m_previous(t_display) {
    x11::DropThreadKeyboard();
    x11::DropThreadConnection();
    t_display = display;
}

ScopedThreadDisplay::~ScopedThreadDisplay() {
    // The keyboard restores its keys over the connection, so it goes first.
    x11::DropThreadKeyboard();
    x11::DropThreadConnection();
    t_display = m_previous;
}

std::optional<std::string> ThreadDisplay() {
    return t_display;
}

std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> entries;
    const std::size_t prefixLength = std::strlen(kDisplayPrefix);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (t_display && std::strncmp(*entry, kDisplayPrefix, prefixLength) == 0) continue;
        entries.emplace_back(*entry);
    }
    if (t_display) entries.push_back(kDisplayPrefix + *t_display);
    return entries;
}

}  // namespace platform
