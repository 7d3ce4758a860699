/*
 * Plays a decoded WAV sound through ALSA's default playback device, with libasound looked up at
 * run time. PlaySoundOnDefaultDevice checks the library and the stop request, opens the device
 * without blocking and sets format, channels, rate and latency. WriteAll then feeds whole frames,
 * and Drain waits for the device to empty. Both loops poll in 100 ms steps through WaitAWhile
 * against one deadline, the sound's length plus a grace, and end early when the stop check says
 * so. Every outcome other than kPlayed leaves a reason in `error`.
 */
#include "common/sound_output.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>

#include "platform/dynamic_library.h"
#include "platform/stop_request.h"

namespace {

const std::vector<std::string> kAlsaLibraryNames = {"libasound.so.2", "libasound.so"};
constexpr const char* kDefaultDevice = "default";
constexpr unsigned kLatencyMicroseconds = 200000;
constexpr int kPollMilliseconds = 100;
constexpr std::size_t kMicrosecondsPerSecond = 1000000;
// How much longer than the sound itself the device may take.
constexpr auto kGrace = std::chrono::seconds(5);

struct AlsaClient {
    decltype(&::snd_pcm_open) open = nullptr;
    decltype(&::snd_pcm_close) close = nullptr;
    decltype(&::snd_pcm_set_params) setParams = nullptr;
    decltype(&::snd_pcm_writei) writei = nullptr;
    decltype(&::snd_pcm_wait) wait = nullptr;
    decltype(&::snd_pcm_recover) recover = nullptr;
    decltype(&::snd_pcm_drain) drain = nullptr;
    decltype(&::snd_pcm_state) state = nullptr;
    decltype(&::snd_strerror) strerror = nullptr;

    // All nine functions must resolve; if any one is absent, the whole client counts as unusable
    // and playing reports kNoLibrary.
    bool Usable() const {
        return open && close && setParams && writei && wait && recover && drain && state &&
               strerror;
    }
};

const AlsaClient& Alsa() {
    // A function-local static is initialised once, on first use, and C++ makes that initialisation
    // thread-safe; later calls reuse the same pointers.
    static const AlsaClient client = [] {
        const platform::DynamicLibrary& library = platform::OptionalLibrary(kAlsaLibraryNames);
        AlsaClient alsa;
        alsa.open = library.Function<decltype(alsa.open)>("snd_pcm_open");
        alsa.close = library.Function<decltype(alsa.close)>("snd_pcm_close");
        alsa.setParams = library.Function<decltype(alsa.setParams)>("snd_pcm_set_params");
        alsa.writei = library.Function<decltype(alsa.writei)>("snd_pcm_writei");
        alsa.wait = library.Function<decltype(alsa.wait)>("snd_pcm_wait");
        alsa.recover = library.Function<decltype(alsa.recover)>("snd_pcm_recover");
        alsa.drain = library.Function<decltype(alsa.drain)>("snd_pcm_drain");
        alsa.state = library.Function<decltype(alsa.state)>("snd_pcm_state");
        alsa.strerror = library.Function<decltype(alsa.strerror)>("snd_strerror");
        return alsa;
    }();
    return client;
}

// Maps the reader's sample formats to ALSA's little-endian formats; 24-bit samples are packed in 3
// bytes, as WAV stores them.
snd_pcm_format_t AlsaFormat(WavSampleFormat format) {
    switch (format) {
        case WavSampleFormat::kUnsigned8:
            return SND_PCM_FORMAT_U8;
        case WavSampleFormat::kSigned16:
            return SND_PCM_FORMAT_S16_LE;
        case WavSampleFormat::kSigned24:
            return SND_PCM_FORMAT_S24_3LE;
        case WavSampleFormat::kSigned32:
            return SND_PCM_FORMAT_S32_LE;
        case WavSampleFormat::kFloat32:
            return SND_PCM_FORMAT_FLOAT_LE;
    }
    return SND_PCM_FORMAT_UNKNOWN;
}

// An open playback device, closed with the object; opened without blocking
// so that a busy device is an answer, not a wait.
class Playback {
  public:
    explicit Playback(const AlsaClient& alsa) : m_alsa(alsa) {}
    ~Playback() {
        // The device is closed only when Open stored a handle.
        if (m_pcm) m_alsa.close(m_pcm);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    int Open() {
        // Returns ALSA's result: a negative error code on failure, which the caller turns into
        // text with strerror.
        return m_alsa.open(&m_pcm, kDefaultDevice, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    }
    snd_pcm_t* Pcm() const { return m_pcm; }

  private:
    const AlsaClient& m_alsa;
    snd_pcm_t* m_pcm = nullptr;
};

using Clock = std::chrono::steady_clock;

// Waits a little for room or for the end of draining; false when the time
// is up or a stop was asked for.
bool WaitAWhile(const AlsaClient& alsa, snd_pcm_t* pcm, Clock::time_point deadline,
                const SoundStopCheck& stop) {
    // The stop and the deadline are checked before each wait. The wait's own result is not used,
    // because the caller simply tries the write or drain again.
    if (stop() || Clock::now() >= deadline) return false;
    alsa.wait(pcm, kPollMilliseconds);
    return true;
}

PlayResult WriteAll(const AlsaClient& alsa, snd_pcm_t* pcm, const WavSound& sound,
                    Clock::time_point deadline, const SoundStopCheck& stop, std::string& error) {
    std::string_view rest = sound.samples;
    while (!rest.empty()) {
        // writei counts frames, not bytes: with 4-byte frames (stereo, 16-bit) and 1000 bytes
        // left, 250 frames are offered. A partial write advances by only what the device took.
        const auto frames = static_cast<snd_pcm_uframes_t>(rest.size() / sound.bytesPerFrame);
        const snd_pcm_sframes_t written = alsa.writei(pcm, rest.data(), frames);
        if (written > 0) {
            rest.remove_prefix(static_cast<std::size_t>(written) * sound.bytesPerFrame);
            continue;
        }
        const int code = static_cast<int>(written);
        // -EAGAIN (device buffer full, not blocking) and 0 (nothing taken) just wait. Other codes,
        // such as an underrun, go to recover with its silent flag set, and only a failed recovery
        // ends playing.
        if (code != -EAGAIN && code != 0 && alsa.recover(pcm, code, 1) < 0) {
            error = std::string("the sound device failed: ") + alsa.strerror(code);
            return PlayResult::kFailed;
        }
        // Breaking out leaves samples unwritten, so the lines below can tell a stop from a device
        // that stopped taking samples.
        if (!WaitAWhile(alsa, pcm, deadline, stop)) break;
    }
    if (rest.empty()) return PlayResult::kPlayed;
    const bool stopped = stop();
    error = stopped ? "stopped" : "the sound device stopped taking samples";
    return stopped ? PlayResult::kStopped : PlayResult::kFailed;
}

// Lets the device play what it holds; drain does not block on a device
// opened without blocking, so its end is waited for here.
PlayResult Drain(const AlsaClient& alsa, snd_pcm_t* pcm, Clock::time_point deadline,
                 const SoundStopCheck& stop, std::string& error) {
    // Drain is retried only while it returns -EAGAIN and the device is still draining; when either
    // condition ends, the sound counts as played.
    while (alsa.drain(pcm) == -EAGAIN && alsa.state(pcm) == SND_PCM_STATE_DRAINING) {
        if (WaitAWhile(alsa, pcm, deadline, stop)) continue;
        const bool stopped = stop();
        error = stopped ? "stopped" : "the sound device did not finish";
        return stopped ? PlayResult::kStopped : PlayResult::kFailed;
    }
    return PlayResult::kPlayed;
}

}  // namespace

PlayResult PlaySoundOnDefaultDevice(const WavSound& sound, std::string& error) {
    // The default stop check is the process-wide stop request.
    return PlaySoundOnDefaultDevice(
        sound, [] { return platform::StopRequested(); }, error);
}

PlayResult PlaySoundOnDefaultDevice(const WavSound& sound, const SoundStopCheck& stop,
                                    std::string& error) {
    const AlsaClient& alsa = Alsa();
    if (!alsa.Usable()) {
        error = "the sound library (libasound) is not installed";
        return PlayResult::kNoLibrary;
    }
    // Checked before opening, so a stop that was already asked for never touches the device.
    if (stop()) {
        error = "stopped";
        return PlayResult::kStopped;
    }
    Playback playback(alsa);
    if (const int code = playback.Open(); code < 0) {
        error = std::string("no sound device: ") + alsa.strerror(code);
        return PlayResult::kNoDevice;
    }
    const int code =
        alsa.setParams(playback.Pcm(), AlsaFormat(sound.format), SND_PCM_ACCESS_RW_INTERLEAVED,
                       sound.channels, sound.rate, 1, kLatencyMicroseconds);
    if (code < 0) {
        error = std::string("the sound device cannot play this format: ") + alsa.strerror(code);
        return PlayResult::kFailed;
    }
    const auto frames = sound.samples.size() / sound.bytesPerFrame;
    // Multiplying before dividing keeps the fraction: 66150 frames at 44100 Hz gives 1,500,000 µs,
    // so the deadline is 6.5 s away.
    const auto length = std::chrono::microseconds(frames * kMicrosecondsPerSecond / sound.rate);
    // One deadline covers both writing and draining, so a slow write leaves less time for the
    // drain.
    const Clock::time_point deadline = Clock::now() + length + kGrace;
    const PlayResult written = WriteAll(alsa, playback.Pcm(), sound, deadline, stop, error);
    if (written != PlayResult::kPlayed) return written;
    return Drain(alsa, playback.Pcm(), deadline, stop, error);
}
