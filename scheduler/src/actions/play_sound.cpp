#include "scheduler/actions/play_sound.h"

#include <cerrno>

#include "common/sound_output.h"
#include "common/wav_reader.h"
#include "platform/atomic_file.h"
#include "platform/desktop_facts.h"

VESK_IMPLEMENT_SERIAL(CPlaySound, CBaseAction, 1);

CPlaySound::CPlaySound(const CPlaySound& other)
    : CBaseAction(other), m_strFileName(other.m_strFileName) {}

CPlaySound& CPlaySound::operator=(const CPlaySound& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        m_strFileName = other.m_strFileName;
    }
    return *this;
}

std::string CPlaySound::GetLastResultAsString() const {
    switch (m_dwResult) {
        case kSuccess:
            return "Success";
        case kPlayError:
            return "Error playing file";
        case kFileNotFound:
            return "File not found";
        default:
            return "None";
    }
}

void CPlaySound::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strFileName);
}

void CPlaySound::Fail(Result result, const std::string& line) {
    m_dwResult = result;
    LogError(line);
}

void CPlaySound::Beep() {
    std::string reason;
    if (platform::RingBell(reason)) {
        m_dwResult = kSuccess;
        return;
    }
    Fail(kPlayError, "Error sounding the beep: " + reason);
}

void CPlaySound::Play(const std::string& file) {
    std::string contents;
    if (const int error = platform::ReadWholeFile(file, contents); error != 0) {
        if (error == ENOENT || error == ENOTDIR)
            return Fail(kFileNotFound, "Error playing sound file " + file + ". File not found");
        return Fail(kPlayError,
                    "Error playing sound file " + file + ": " + platform::DescribeFileError(error));
    }
    WavSound sound;
    std::string problem;
    if (!ReadWav(contents, sound, problem))
        return Fail(kPlayError, "Error playing sound file " + file + ": " + problem);
    const PlayResult played = PlaySoundOnDefaultDevice(
        sound, [this] { return ShouldEnd(); }, problem);
    if (played != PlayResult::kPlayed)
        return Fail(kPlayError, "Error playing sound file " + file + ": " + problem);
    m_dwResult = kSuccess;
}

void CPlaySound::Run() {
    if (ShouldEnd()) return Fail(kPlayError, "Error playing sound file: stopped");
    const std::string file = TranslateString(m_strFileName, false);
    if (file.empty())
        Beep();
    else
        Play(file);
}
