// The play-sound action on ALSA's file plugin: the samples of the file
// reach the device; a missing file, a file that is no WAV, a missing device
// and an aborted task give their results and log lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/profile.h"
#include "platform/stop_request.h"
#include "scheduler/actions/play_sound.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

// The low `bytes` bytes of value, least significant first, as WAV headers store numbers; Le(16, 2)
// gives "\x10\x00".
std::string Le(std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

// A 16-bit stereo WAV of `samples`.
std::string Wav(const std::string& samples) {
    constexpr std::uint32_t kRate = 8000;
    constexpr std::uint32_t kFrame = 4;
    // PCM format 1, two channels, 8000 frames a second, 32000 bytes a second, 4 bytes a frame, 16
    // bits a sample.
    const std::string format =
        Le(1, 2) + Le(2, 2) + Le(kRate, 4) + Le(kRate * kFrame, 4) + Le(kFrame, 2) + Le(16, 2);
    const std::string chunks = "fmt " + Le(16, 4) + format + "data" +
                               Le(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    // The RIFF size counts "WAVE" and the chunks after it, not the first 8 bytes.
    return "RIFF" + Le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

class PlaySoundAction : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("error.log")));
        // The default device is ALSA's file plugin, writing the raw frames into played.raw and
        // passing them on to a null device, so no sound hardware is needed and the output can be
        // compared byte for byte.
        UseDevice("pcm.!default { type file slave.pcm { type null } file \"" + Output() +
                  "\" format \"raw\" }\n");
    }
    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    std::string Output() const { return File("played.raw"); }
    std::string ErrorLog() const {
        return testsupport::FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }
    // The whole ALSA configuration: only `text`, in a file of its own (the
    // library reloads when the list of files changes).
    void UseDevice(const std::string& text) {
        // Each call uses a new file name, numbered by m_configs.
        const std::string path = File("asound-" + std::to_string(++m_configs) + ".conf");
        WriteFile(path, text);
        m_config.reset();
        m_config.emplace("ALSA_CONFIG_PATH", path);
    }
    static CPlaySound Sound(const std::string& file) {
        CPlaySound action;
        action.SetFileName(file);
        return action;
    }

    testsupport::IsolatedSettings m_settings;
    std::optional<ScopedEnv> m_config;
    int m_configs = 0;
};

TEST_F(PlaySoundAction, TheSamplesReachTheDevice) {
    std::string samples;
    // 4800 bytes are 1200 stereo frames, 0.15 s at 8000 Hz; the varying bytes make any dropped or
    // reordered sample show in the comparison.
    for (int i = 0; i < 4800; ++i) samples += static_cast<char>((i * 7 + i / 256) & 0xFF);
    WriteFile(File("sound.wav"), Wav(samples));
    CPlaySound action = Sound(File("sound.wav"));
    EXPECT_EQ(action.GetLastResultAsString(), "None");
    action.Run();
    EXPECT_EQ(action.GetLastResult(), CPlaySound::kSuccess) << ErrorLog();
    EXPECT_EQ(action.GetLastResultAsString(), "Success");
    // The raw format writes only sample data, no header, so the file must equal samples exactly.
    EXPECT_EQ(ReadFile(Output()), samples);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(PlaySoundAction, FailuresGiveTheirResultAndLine) {
    // "RIFF....WAVE" looks like the start of a WAV, but no chunk follows, so the file is found and
    // fails in the player.
    WriteFile(File("bad.wav"), "RIFF....WAVEjunk");
    WriteFile(File("sound.wav"), Wav(std::string(400, 'x')));
    struct Case {
        std::string name;
        std::string file;
        bool abort;
        std::uint32_t result;
        std::string text;
        std::string logged;
    };
    // A directory exists but cannot be played, so it gives a play error, not kFileNotFound; an
    // abort set before Run ends playback, logged as stopped, and also counts as a play error.
    const std::vector<Case> cases = {
        {"missing", File("missing.wav"), false, CPlaySound::kFileNotFound, "File not found",
         "Error playing sound file " + File("missing.wav") + ". File not found"},
        {"no wav", File("bad.wav"), false, CPlaySound::kPlayError, "Error playing file",
         "Error playing sound file " + File("bad.wav") + ": "},
        {"directory", m_settings.Dir().Path(), false, CPlaySound::kPlayError, "Error playing file",
         "Error playing sound file " + m_settings.Dir().Path() + ": "},
        {"aborted", File("sound.wav"), true, CPlaySound::kPlayError, "Error playing file",
         "stopped"},
    };
    for (const Case& c : cases) {
        CPlaySound action = Sound(c.file);
        action.SetAbort(c.abort);
        action.Run();
        EXPECT_EQ(action.GetLastResult(), c.result) << c.name;
        EXPECT_EQ(action.GetLastResultAsString(), c.text) << c.name;
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.name << "\n" << ErrorLog();
    }
    // None of the failed cases wrote anything to the device.
    EXPECT_FALSE(testsupport::FileExists(Output()));

    // The default device is now hardware card 99, taken to be absent, so opening it fails.
    UseDevice("pcm.!default { type hw card 99 }\n");
    CPlaySound noDevice = Sound(File("sound.wav"));
    noDevice.Run();
    EXPECT_EQ(noDevice.GetLastResult(), CPlaySound::kPlayError);
    EXPECT_NE(ErrorLog().find("no sound device"), std::string::npos) << ErrorLog();
}

}  // namespace
