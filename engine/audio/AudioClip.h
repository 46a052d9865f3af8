#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A sound asset: interleaved float samples in [-1, 1], one to eight channels. Short clips are
// decoded whole when loaded; long Ogg Vorbis ones (music, ambience) keep their encoded bytes
// and are decoded a little at a time by each voice that plays them (ClipStream). Clips are
// immutable once loaded and shared by every source that plays them.
class AudioClip {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 384000;
    // Longer sounds are cut here: a hostile file cannot make us decode without bound.
    static constexpr double kMaxSeconds = 10.0 * 60.0;
    // Sounds that would take more memory decoded are refused: 64 MiB is about three minutes of
    // 48 kHz stereo, while a small file can describe gigabytes (many channels, a high rate).
    // This budget holds for clips decoded whole; streamed ones hold a few thousand frames.
    static constexpr size_t kMaxDecodedBytes = size_t{64} << 20;
    // Ogg Vorbis clips longer than this are streamed as they play instead of decoded whole.
    static constexpr double kStreamAfterSeconds = 20.0;

    // A clip decoded whole.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // A streamed Ogg Vorbis clip of `frames` frames, decoded from `encoded` as it plays.
    AudioClip(std::string name, int sampleRate, int channels, size_t frames,
              std::vector<uint8_t> encoded);

    // Reads a .wav (RIFF) or .ogg (Vorbis) file, recognised by its contents. Any failure (a
    // sound over the memory budget, memory running out) logs a warning naming the asset
    // (`name`, the file's path when empty) and what is wrong, and answers null: the sound stays
    // silent.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path,
                                               const std::string& name = {});

    // Decodes bytes in memory; `name` is used in messages. On failure answers null and sets
    // `error` to what is wrong.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes,
                                             const std::string& name, std::string& error);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    size_t FrameCount() const { return frameCount; }
    // Length in seconds at the clip's own rate.
    double Length() const { return double(frameCount) / sampleRate; }
    // True when the clip is decoded as it plays; Samples() is then empty.
    bool IsStreamed() const { return !encoded.empty(); }
    const std::vector<uint8_t>& Encoded() const { return encoded; }
    const std::vector<float>& Samples() const { return samples; }
    float Sample(size_t frame, int channel) const { return samples[frame * channels + channel]; }

private:
    std::string name;
    int sampleRate;
    int channels;
    size_t frameCount;
    std::vector<float> samples;
    std::vector<uint8_t> encoded;
};

}  // namespace engine
