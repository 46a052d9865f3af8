#include "engine/platform/audio/AudioOutput.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/audio/SoundMixer.h"

namespace engine {
namespace {

// ALSA writes its own complaints to stderr when a machine has no sound card; our one log line
// says the same, so they are held back while the device is opened.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved < 0 || null < 0) {
            if (null >= 0) close(null);
            return;
        }
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioOutput::Open(int sampleRate, bool mute) {
    if (mute) {
        Log::Info("Audio: muted; playing silently");
        return nullptr;
    }
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        Log::Info(std::string("Audio: no audio system (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = SoundMixer::kChannels;
    wanted.samples = 1024;
    // No callback: the main thread queues what it mixed, so sources need no lock.
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    quiet.reset();
    if (device == 0) {
        Log::Info(std::string("Audio: no output device (") + SDL_GetError() +
                  "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    Log::Info(std::string("Audio: playing on ") + SDL_GetCurrentAudioDriver() + " at " +
              std::to_string(obtained.freq) + " Hz");
    return std::unique_ptr<AudioDevice>(new AudioOutput(device));
}

AudioOutput::~AudioOutput() {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

size_t AudioOutput::QueuedFrames() {
    return SDL_GetQueuedAudioSize(device) / (sizeof(float) * SoundMixer::kChannels);
}

void AudioOutput::Queue(std::span<const float> samples) {
    if (samples.empty()) return;
    if (SDL_QueueAudio(device, samples.data(), uint32_t(samples.size_bytes())) != 0) {
        // Reported through IsLost on the next frame if the device is gone.
        SDL_ClearError();
    }
}

bool AudioOutput::IsLost() {
    return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

}  // namespace engine
