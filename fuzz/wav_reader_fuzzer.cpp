// PlaySound reads any file a macro names. A file the WAV reader takes gives
// a playable shape and whole frames that lie inside the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    WavSound sound;
    std::string error;
    if (!ReadWav(file, sound, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (sound.channels == 0 || sound.rate == 0 || sound.bytesPerFrame == 0) std::abort();
    if (sound.samples.size() % sound.bytesPerFrame != 0) std::abort();
    const char* begin = file.data();
    if (sound.samples.data() < begin ||
        sound.samples.data() + sound.samples.size() > begin + file.size())
        std::abort();
    return 0;
}
