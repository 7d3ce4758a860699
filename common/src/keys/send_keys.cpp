/*
 * Provides the send-keys entry points over the system keyboard. SendKeys plays a whole string and
 * StuffOneKey plays a single unit; both parse one unit and play it at once. The per-key delay is
 * read lazily from the profile a single time and shared process-wide, unless SetSendKeysDelay sets
 * it first. The lock-key helpers tap a key only when its state must change.
 */
#include "common/send_keys.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "common/keystroke_parser.h"
#include "common/keystroke_player.h"
#include "common/profile.h"
#include "platform/keyboard.h"

namespace {

// Process-wide and unsynchronised in intent; atomics keep concurrent
// senders well-defined.
std::atomic<unsigned int> g_keyDelay{1};
std::atomic<bool> g_keyDelayInitialised{false};

unsigned int ProfileKeyDelay() {
    const int delay = SafeGetProfileInt("System", "KeyDelay", 1);
    // A zero or negative profile value means no delay.
    return delay > 0 ? static_cast<unsigned int>(delay) : 0u;
}

unsigned int KeyDelay() {
    if (!g_keyDelayInitialised.load()) {
        g_keyDelay = ProfileKeyDelay();
        // "UseOldSendkeys" chooses between two input paths of another system;
        // on X11 both are XTest, so the value is read and has no effect.
        (void)SafeGetProfileInt("System", "UseOldSendkeys", 0);
        g_keyDelayInitialised = true;
    }
    return g_keyDelay.load();
}

int SendUnit(std::string_view text, std::size_t& pos, KeystrokePlayer* player) {
    std::vector<KeyAction> actions;
    const int result = ParseKeystrokeUnit(text, pos, actions);
    if (player) player->Play(actions);
    return result;
}

}  // namespace

bool SetSendKeysDelay(unsigned int ms) {
    // Marks the delay as set, so a later KeyDelay call never overwrites it, while 0 reloads the
    // profile value. The return value tells whether the delay had already been set.
    const bool wasInitialised = g_keyDelayInitialised.exchange(true);
    g_keyDelay = ms != 0 ? ms : ProfileKeyDelay();
    return wasInitialised;
}

void Pause(unsigned int ms) {
    if (ms == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetLockKey(int virtualKey, bool on) {
    if (virtualKey < 0 || virtualKey > 255) return;
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    const auto vk = static_cast<std::uint8_t>(virtualKey);
    // A lock key toggles on each tap, so it is tapped only when the state differs, then flushed so
    // the change takes effect at once.
    if (keyboard.IsLockOn(vk) == on) return;
    keyboard.SendVirtualKey(vk, true);
    keyboard.SendVirtualKey(vk, false);
    keyboard.Flush();
}

bool GetCapsLock() {
    return platform::SystemKeyboard().IsLockOn(platform::kVkCapital);
}

void SetCapsLock(int on) {
    SetLockKey(platform::kVkCapital, on != 0);
}

int SendKeys(const char* keys) {
    if (keys == nullptr) return kUnitEndOfText;
    const unsigned int delay = KeyDelay();
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    // Without a display the text is still read to the end, for the result,
    // but nothing is typed and nothing waited for.
    const bool live = keyboard.Available();
    // When Caps Lock is on and a display is present, it is turned off for the whole send and
    // switched back on afterwards.
    const bool capsLock = live && GetCapsLock();
    if (capsLock) SetLockKey(platform::kVkCapital, false);

    KeystrokePlayer player(keyboard, delay, SystemKeystrokeHooks());
    const std::string_view text(keys);
    std::size_t pos = 0;
    int result;
    // Units are parsed and played one at a time, with the delay between units and none after the
    // last. The loop stops at the first result of zero or below, which is returned.
    while ((result = SendUnit(text, pos, live ? &player : nullptr)) > 0)
        if (live && pos < text.size()) Pause(delay);

    if (capsLock) SetCapsLock(1);
    if (live) keyboard.Flush();
    return result;
}

int StuffOneKey(char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return kUnitEndOfText;
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    KeystrokePlayer player(keyboard, KeyDelay(), SystemKeystrokeHooks());
    const std::string_view text(*cursor);
    std::size_t pos = 0;
    const bool live = keyboard.Available();
    const int result = SendUnit(text, pos, live ? &player : nullptr);
    if (live) keyboard.Flush();
    *cursor += pos;
    return result;
}
