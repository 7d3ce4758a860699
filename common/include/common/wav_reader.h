#pragma once
// The sound of a WAV file: uncompressed PCM (8, 16, 24 or 32 bits) or
// 32-bit float, from one to eight channels. Every length in the file is
// checked against the bytes there are; a data chunk longer than the file
// (written by a recorder that was cut off) gives the whole frames present.
#include <cstdint>
#include <string>
#include <string_view>

enum class WavSampleFormat { kUnsigned8, kSigned16, kSigned24, kSigned32, kFloat32 };

struct WavSound {
    WavSampleFormat format = WavSampleFormat::kSigned16;
    unsigned channels = 0;
    unsigned rate = 0;           // frames a second
    unsigned bytesPerFrame = 0;  // all channels of one sample
    std::string_view samples;    // interleaved, little-endian, whole frames
};

// Reads `file` (the whole file); false with the reason in `error` for
// anything that is no playable WAV. `sound.samples` points into `file`.
bool ReadWav(std::string_view file, WavSound& sound, std::string& error);
