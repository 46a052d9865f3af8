#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

#include "engine/Log.h"
#include "engine/audio/SoundDecoders.h"

namespace engine {
namespace {

// Anything bigger than this is not a sound of ours.
constexpr std::uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

}  // namespace

std::string OverSampleBudget(uint64_t frames, int channels, const DecodeLimits& limits) {
    const uint64_t samples = frames * uint64_t(channels > 0 ? channels : 0);
    if (samples <= limits.maxSamples) return "";
    constexpr uint64_t kMiB = 1u << 20;
    return "decoded it would take " + std::to_string(samples * sizeof(float) / kMiB) +
           " MiB, over the budget of " + std::to_string(limits.maxSamples * sizeof(float) / kMiB) +
           " MiB per clip";
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name(std::move(name)),
      sampleRate(sampleRate),
      channels(channels),
      frameCount(channels > 0 ? samples.size() / size_t(channels) : 0),
      samples(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes,
                                             const std::string& name, std::string& error) {
    DecodedSound sound;
    bool ok = false;
    const DecodeLimits limits{kMaxSeconds, kMaxDecodedBytes / sizeof(float)};
    try {
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
            ok = DecodeWav(bytes, limits, sound, error);
        } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
            ok = DecodeOggVorbis(bytes, limits, sound, error);
        } else {
            error = "neither a WAV nor an Ogg Vorbis file";
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to decode it";
        return nullptr;
    }
    if (!ok) return nullptr;
    if (!sound.warning.empty()) Log::Warning("Audio clip " + name + ": " + sound.warning);
    return std::make_shared<AudioClip>(name, sound.sampleRate, sound.channels,
                                       std::move(sound.samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path,
                                               const std::string& assetName) {
    const std::string name = assetName.empty() ? path.string() : assetName;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Warning("Audio clip " + name + ": cannot be read (" + ec.message() + ")");
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        Log::Warning("Audio clip " + name + ": file of " + std::to_string(size) +
                     " bytes is too large");
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        Log::Warning("Audio clip " + name + ": cannot be read");
        return nullptr;
    }
    std::string error;
    auto clip = Decode(bytes, name, error);
    if (!clip) Log::Warning("Audio clip " + name + ": " + error);
    return clip;
}

}  // namespace engine
