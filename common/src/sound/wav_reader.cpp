/*
 * Parses a WAV file held in memory into a WavSound. ReadWav checks the RIFF/WAVE header, and
 * FindChunks walks the chunks for the first "fmt " and "data". ReadFormat then turns the format
 * chunk into a sample format, channel count, rate and frame size, and the data is cut to whole
 * frames. Each refusal leaves a reason in `error`.
 */
#include "common/wav_reader.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kPcmFormatBytes = 16;
constexpr std::size_t kExtensibleFormatBytes = 40;
constexpr std::size_t kSubFormatOffset = 24;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr unsigned kMaxChannels = 8;
constexpr unsigned kMinRate = 1000;
constexpr unsigned kMaxRate = 768000;
constexpr unsigned kBitsPerByte = 8;

// Little-endian value of `count` bytes (up to 4) at `at`, built from the last byte down: bytes
// 0x44 0xAC give 0xAC44 = 44100. The caller must keep `at + count` inside `bytes`.
std::uint32_t Le(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << kBitsPerByte) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Chunks {
    std::optional<std::string_view> format;
    std::optional<std::string_view> data;
};

// The "fmt " and "data" chunks of the RIFF body; a chunk's stated length is
// trusted only as far as the body goes.
Chunks FindChunks(std::string_view body) {
    Chunks chunks;
    // Walking ends once both chunks are found or fewer than a chunk header's 8 bytes remain.
    while (body.size() >= kChunkHeaderBytes && !(chunks.format && chunks.data)) {
        const std::string_view id = body.substr(0, 4);
        const std::size_t length = Le(body, 4, 4);
        body.remove_prefix(kChunkHeaderBytes);
        // A truncated chunk still yields the bytes that are present, so a cut-off data chunk plays
        // as far as it goes.
        const std::string_view content = body.substr(0, std::min(length, body.size()));
        if (id == "fmt " && !chunks.format) chunks.format = content;
        if (id == "data" && !chunks.data) chunks.data = content;
        // An odd length is followed by one pad byte: a 7-byte chunk moves the walk on by 8.
        const std::size_t padded = length + (length & 1);  // chunks keep even offsets
        body.remove_prefix(std::min(padded, body.size()));
    }
    return chunks;
}

// Accepts integer PCM at 8, 16, 24 or 32 bits and float only at 32 bits; every other combination
// is refused.
std::optional<WavSampleFormat> SampleFormat(std::uint16_t tag, unsigned bits) {
    if (tag == kFormatFloat)
        return bits == 32 ? std::optional(WavSampleFormat::kFloat32) : std::nullopt;
    if (tag != kFormatPcm) return std::nullopt;
    switch (bits) {
        case 8:
            return WavSampleFormat::kUnsigned8;
        case 16:
            return WavSampleFormat::kSigned16;
        case 24:
            return WavSampleFormat::kSigned24;
        case 32:
            return WavSampleFormat::kSigned32;
        default:
            return std::nullopt;
    }
}

bool ReadFormat(std::string_view chunk, WavSound& sound, std::string& error) {
    if (chunk.size() < kPcmFormatBytes) {
        error = "the format chunk is too short";
        return false;
    }
    std::uint16_t tag = static_cast<std::uint16_t>(Le(chunk, 0, 2));
    // For an extensible format, the real tag is the first two bytes of the sub-format at offset
    // 24. A chunk too short to hold it keeps 0xFFFE and is refused as not PCM.
    if (tag == kFormatExtensible && chunk.size() >= kExtensibleFormatBytes)
        tag = static_cast<std::uint16_t>(Le(chunk, kSubFormatOffset, 2));
    // Standard "fmt " layout: channels at offset 2, rate at 4, bits per sample at 14.
    sound.channels = Le(chunk, 2, 2);
    sound.rate = Le(chunk, 4, 4);
    const unsigned bits = Le(chunk, 14, 2);
    const auto format = SampleFormat(tag, bits);
    if (!format) {
        error = "not uncompressed PCM (format " + std::to_string(tag) + ", " +
                std::to_string(bits) + " bits)";
        return false;
    }
    if (sound.channels < 1 || sound.channels > kMaxChannels || sound.rate < kMinRate ||
        sound.rate > kMaxRate) {
        error = std::to_string(sound.channels) + " channels at " + std::to_string(sound.rate) +
                " Hz cannot be played";
        return false;
    }
    sound.format = *format;
    // Stereo 24-bit gives 2 × 3 = 6 bytes per frame.
    sound.bytesPerFrame = sound.channels * (bits / kBitsPerByte);
    return true;
}

}  // namespace

bool ReadWav(std::string_view file, WavSound& sound, std::string& error) {
    if (file.size() < kRiffHeaderBytes || file.substr(0, 4) != "RIFF" ||
        file.substr(8, 4) != "WAVE") {
        error = "not a WAV file";
        return false;
    }
    const Chunks chunks = FindChunks(file.substr(kRiffHeaderBytes));
    if (!chunks.format || !chunks.data) {
        // "no sound data" is reported only when the format chunk was found, so a file missing both
        // is reported as missing its format.
        error = chunks.format ? "no sound data" : "no format chunk";
        return false;
    }
    if (!ReadFormat(*chunks.format, sound, error)) return false;
    // A trailing partial frame is dropped: 1003 data bytes with 4-byte frames keep 250 frames,
    // 1000 bytes.
    const std::size_t frames = chunks.data->size() / sound.bytesPerFrame;
    sound.samples = chunks.data->substr(0, frames * sound.bytesPerFrame);
    return true;
}
