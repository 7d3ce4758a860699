#pragma once
// Plays a sound to the end on ALSA's default device (libasound, loaded on
// first use). Never waits without limit: a device that stops taking
// samples, or a stop request, ends the playing.
#include <functional>
#include <string>

#include "common/wav_reader.h"

enum class PlayResult { kPlayed, kNoLibrary, kNoDevice, kFailed, kStopped };

// The reason for anything but kPlayed is in `error`.
PlayResult PlaySoundOnDefaultDevice(const WavSound& sound, std::string& error);
// True when the playing should end (checked while waiting on the device).
using SoundStopCheck = std::function<bool()>;
// The same ended by `stop` as well (a task's abort); `stop` must also
// answer a stop request.
PlayResult PlaySoundOnDefaultDevice(const WavSound& sound, const SoundStopCheck& stop,
                                    std::string& error);
