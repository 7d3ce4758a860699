#pragma once
// Plays a sound to the end on ALSA's default device (libasound, loaded on
// first use). Never waits without limit: a device that stops taking
// samples, or a stop request, ends the playing.
#include <string>

#include "commands/wav_reader.h"

enum class PlayResult { kPlayed, kNoLibrary, kNoDevice, kFailed, kStopped };

// The reason for anything but kPlayed is in `error`.
PlayResult PlaySoundOnDefaultDevice(const WavSound& sound, std::string& error);
