// PlaySound: plays a WAV file to its end on the default sound device. A
// file that is missing or no playable WAV, no device, a device that fails
// or a stop request answer FALSE with the reason in the error log; without
// the sound library the command fails with error 116.
#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/sound_output.h"
#include "common/wav_reader.h"
#include "platform/atomic_file.h"

namespace {

int Failed(const CommandContext& ctx, const std::string& error) {
    COVEngine::OVLogError("PlaySound %s: %s", ctx.Param(1).c_str(), error.c_str());
    return 0;
}

int PlaySound(CommandContext& ctx) {
    const std::optional<std::string> path = PathParam(ctx, 1);
    if (!path) return Failed(ctx, "no such drive");
    std::string file;
    if (const int error = platform::ReadWholeFile(*path, file); error != 0)
        return Failed(ctx, platform::DescribeFileError(error));
    WavSound sound;
    std::string error;
    if (!ReadWav(file, sound, error)) return Failed(ctx, error);
    switch (PlaySoundOnDefaultDevice(sound, error)) {
        case PlayResult::kPlayed:
            return 1;
        case PlayResult::kNoLibrary:
            return ctx.Fail(kMacroErrorUnsupported, error);
        default:
            return Failed(ctx, error);
    }
}

}  // namespace

void RegisterSoundsCommands(DispatchTable& table) {
    table.Register(kCmdPlaySound, PlaySound);
}
