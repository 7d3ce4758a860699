// PlaySound run as a macro line on ALSA's file plugin: the samples of each
// kind of WAV reach the device as they are in the file; what is no playable
// WAV, and a missing device, answer FALSE with the reason logged.
#include <cstdint>
#include <optional>

#include "platform/stop_request.h"
#include "support/temp_dir.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

// Writes the low `bytes` bytes of `value`, least significant first, as in every RIFF field; for
// example Le(8000, 2) gives the bytes 0x40 0x1F, since 8000 is 0x1F40.
std::string Le(std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

// A RIFF chunk: the id, the content size as 4 bytes, then the content. An odd-sized content gets
// one zero pad byte that the size does not count, so Chunk("LIST", "odd") is 12 bytes but says 3.
std::string Chunk(const std::string& id, const std::string& content) {
    std::string chunk = id + Le(static_cast<std::uint32_t>(content.size()), 4) + content;
    if (content.size() % 2) chunk += '\0';
    return chunk;
}

// The "fmt " content: tag, channels, rate, bits (block sizes follow).
std::string Format(int tag, int channels, int rate, int bits) {
    // Bytes per frame, which also gives the byte rate and block size. Stereo 16-bit at 8000 Hz
    // gives a frame of 4 and a byte rate of 32000; 1 channel of 4 bits gives 0 by integer
    // division.
    const int frame = channels * bits / 8;
    return Le(static_cast<std::uint32_t>(tag), 2) + Le(static_cast<std::uint32_t>(channels), 2) +
           Le(static_cast<std::uint32_t>(rate), 4) +
           Le(static_cast<std::uint32_t>(rate * frame), 4) +
           Le(static_cast<std::uint32_t>(frame), 2) + Le(static_cast<std::uint32_t>(bits), 2);
}

std::string Riff(const std::string& chunks) {
    // The RIFF size counts the "WAVE" tag as well as the chunks, hence the + 4.
    return "RIFF" + Le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// Bytes that differ from frame to frame, so that a lost or shifted frame shows.
std::string Samples(std::size_t count) {
    std::string samples;
    // Byte i is (7i + i/256) mod 256. Because 7 is odd, the 256 bytes of a block all differ, and
    // i/256 moves each block along so blocks do not repeat: byte 0 is 0, byte 256 is 1.
    for (std::size_t i = 0; i < count; ++i) samples += static_cast<char>((i * 7 + i / 256) & 0xFF);
    return samples;
}

class SoundCommands : public ValueCommands {
  protected:
    void SetUp() override {
        ValueCommands::SetUp();
        // Any played.raw left by an earlier test goes first, so the FileExists checks see only
        // what this test wrote.
        std::remove(Output().c_str());
        UseDevice("pcm.!default { type file slave.pcm { type null } file \"" + Output() +
                  "\" format \"raw\" }\n");
    }

    // The whole ALSA configuration of the test: only `text`. Each one gets a
    // file of its own: the library reloads its configuration when the list
    // of files changes.
    void UseDevice(const std::string& text) {
        // m_configs numbers the files asound-1.conf, asound-2.conf and so on, so each call names a
        // file not used before.
        const std::string path = File("asound-" + std::to_string(++m_configs) + ".conf");
        WriteFile(path, text);
        // The previous override goes first, then ALSA_CONFIG_PATH names the new file alone.
        m_config.reset();
        m_config.emplace("ALSA_CONFIG_PATH", path);
    }
    std::string Output() const { return File("played.raw"); }
    std::string ErrorLog() const { return ReadFile(File("error.log")); }

    // Holds the ALSA_CONFIG_PATH override for the rest of the test; it is optional so that
    // UseDevice can replace it.
    std::optional<ScopedEnv> m_config;
    int m_configs = 0;
};

// One playable file: a name for failure messages, the bytes written as sound.wav, and the bytes
// expected in played.raw.
struct WavCase {
    const char* name;
    std::string wav;
    std::string played;
};

TEST_F(SoundCommands, SamplesReachTheDeviceAsTheyAre) {
    // 4800 bytes is a whole number of frames for every format below: frames of 4, 1, 3 and 8 bytes
    // give 1200, 4800, 1600 and 600 frames. The 4801 bytes of `odd` are not.
    const std::string frames = Samples(4800);
    const std::string odd = Samples(4801);
    // The extensible "fmt " content is the 16 basic bytes plus 2 + 2 + 4 + 2 + 14 more, 40 bytes
    // in all, so Chunk adds no pad.
    const std::string extensible =
        Format(0xFFFE, 2, 44100, 16) + Le(22, 2) + Le(16, 2) + Le(3, 4) + Le(1, 2) +
        std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // "odd chunk" is 8-bit mono, so all 4801 bytes play and the reader must skip the pad byte
    // after "LIST". "cut short" says 100000 bytes but holds 4801; with 4-byte frames only 1200
    // frames, 4800 bytes, are expected.
    const std::vector<WavCase> cases = {
        {"16-bit stereo", Riff(Chunk("fmt ", Format(1, 2, 8000, 16)) + Chunk("data", frames)),
         frames},
        {"8-bit mono", Riff(Chunk("fmt ", Format(1, 1, 11025, 8)) + Chunk("data", frames)), frames},
        {"24-bit mono", Riff(Chunk("fmt ", Format(1, 1, 48000, 24)) + Chunk("data", frames)),
         frames},
        {"float stereo", Riff(Chunk("fmt ", Format(3, 2, 22050, 32)) + Chunk("data", frames)),
         frames},
        {"extensible", Riff(Chunk("fmt ", extensible) + Chunk("data", frames)), frames},
        {"odd chunk before the data",
         Riff(Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("LIST", "odd") + Chunk("data", odd)),
         odd},
        {"data cut short: whole frames",
         Riff(Chunk("fmt ", Format(1, 2, 8000, 16)) + "data" + Le(100000, 4) + odd),
         odd.substr(0, 4800)},
    };
    for (const WavCase& c : cases) {
        // Cleared before each case, so a case that plays nothing cannot pass on the previous
        // case's output.
        std::remove(Output().c_str());
        WriteFile(File("sound.wav"), c.wav);
        EXPECT_TRUE(Run("PlaySound(" + Quoted("sound.wav") + ")")) << c.name << "\n" << ErrorLog();
        // == under EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
        EXPECT_TRUE(ReadFile(Output()) == c.played) << c.name;
    }
}

TEST_F(SoundCommands, WhatIsNoPlayableWavIsRefused) {
    const std::string frames = Samples(64);
    // Each refused file must answer 0 without putting the macro in error, and its reason must
    // appear in error.log.
    struct Refused {
        const char* name;
        std::string wav;
        const char* reason;
    };
    const std::vector<Refused> cases = {
        {"text", "just some text, long enough", "not a WAV file"},
        {"empty", "", "not a WAV file"},
        {"compressed", Riff(Chunk("fmt ", Format(2, 1, 8000, 4)) + Chunk("data", frames)),
         "not uncompressed PCM"},
        {"no channels", Riff(Chunk("fmt ", Format(1, 0, 8000, 16)) + Chunk("data", frames)),
         "cannot be played"},
        {"no rate", Riff(Chunk("fmt ", Format(1, 1, 0, 16)) + Chunk("data", frames)),
         "cannot be played"},
        {"short format", Riff(Chunk("fmt ", "\x01\x00") + Chunk("data", frames)), "too short"},
        {"no format", Riff(Chunk("data", frames)), "no format chunk"},
        {"no data", Riff(Chunk("fmt ", Format(1, 1, 8000, 16))), "no sound data"},
    };
    for (const Refused& c : cases) {
        WriteFile(File("bad.wav"), c.wav);
        EXPECT_EQ(Run("PlaySound(" + Quoted("bad.wav") + ")"), 0) << c.name;
        EXPECT_TRUE(m_macro.IsOk()) << c.name;
        EXPECT_NE(ErrorLog().find(c.reason), std::string::npos) << c.name << "\n" << ErrorLog();
    }
    // A missing file and a directory path are refused the same way.
    EXPECT_EQ(Run("PlaySound(" + Quoted("missing.wav") + ")"), 0);
    EXPECT_EQ(Run("PlaySound(\"" + m_settings.Dir().Path() + "\")"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    // No case in this test reaches the device, so played.raw is never created after SetUp removed
    // it.
    EXPECT_FALSE(testsupport::FileExists(Output()));
}

// A macro being stopped plays nothing more.
TEST_F(SoundCommands, StopRequestPlaysNothing) {
    WriteFile(File("sound.wav"),
              Riff(Chunk("fmt ", Format(1, 1, 8000, 16)) + Chunk("data", Samples(64))));
    // The stop flag is set before the line runs, so PlaySound sees it at once. It is cleared right
    // after Run, before any check, so it cannot reach later tests.
    platform::RequestStop();
    const int result = Run("PlaySound(" + Quoted("sound.wav") + ")");
    platform::ClearStopRequest();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(testsupport::FileExists(Output()));
    EXPECT_NE(ErrorLog().find("stopped"), std::string::npos) << ErrorLog();
}

TEST_F(SoundCommands, NoDeviceAnswersFalse) {
    const std::string frames = Samples(64);
    WriteFile(File("sound.wav"),
              Riff(Chunk("fmt ", Format(1, 1, 8000, 16)) + Chunk("data", frames)));
    // An empty configuration defines no default PCM; the second names an hw card that this test
    // expects not to open. error.log is searched once, after both runs.
    for (const char* config : {"", "pcm.!default { type hw card 31 }\n"}) {
        UseDevice(config);
        EXPECT_EQ(Run("PlaySound(" + Quoted("sound.wav") + ")"), 0) << config;
        EXPECT_TRUE(m_macro.IsOk()) << config;
    }
    EXPECT_NE(ErrorLog().find("no sound device"), std::string::npos) << ErrorLog();
}

}  // namespace
