/*
 * Turns the bytes of WAV and Ogg Vorbis files into audio clips. LoadFile checks the size, reads
 * the file and passes it to Decode, which chooses a decoder by the first four bytes. Ogg data is
 * offered to StreamedClip first, which keeps long streams encoded; the rest is decoded whole
 * within the limits on length and memory. Reasons for failure travel up in `error`, and LoadFile
 * logs them.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

#include "engine/Log.h"
#include "engine/audio/OggVorbisStream.h"
#include "engine/audio/SoundDecoders.h"

namespace engine {
namespace {

// Anything bigger than this is not a sound of ours.
constexpr std::uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

// A long Ogg Vorbis stream becomes a streamed clip, once its first frames decode; anything
// else (short, or declaring no length) answers null with `error` empty and is decoded whole.
std::shared_ptr<AudioClip> StreamedClip(std::span<const uint8_t> bytes, const std::string& name,
                                        std::string& error) {
    OggVorbisStream stream;
    if (!stream.Open(bytes, error)) return nullptr;
    const double rate = double(stream.SampleRate());
    // At 48000 Hz the limit is 20 * 48000 = 960000 frames; a stream of exactly that many is still
    // decoded whole.
    if (double(stream.DeclaredFrames()) <= AudioClip::kStreamAfterSeconds * rate) return nullptr;
    // The first frames must decode; damage further on is found, and told, as it plays.
    constexpr size_t kProbeFrames = 4096;
    std::vector<float> probe(size_t(stream.Channels()) * kProbeFrames);
    // Up to 64 holes in the data are skipped before the first frames arrive; one more gives up.
    for (int holes = 0;; ++holes) {
        const auto got = stream.ReadFrames(probe.data(), kProbeFrames, error);
        if (got.what == OggVorbisStream::Read::Frames) break;
        if (got.what == OggVorbisStream::Read::Hole && holes < 64) continue;
        // A reason given by the stream itself is kept; the general text only fills in when there
        // is none.
        if (error.empty())
            error = got.what == OggVorbisStream::Read::Hole ? "the stream is damaged"
                                                            : "the stream is empty";
        error = "no audio could be decoded: " + error;
        return nullptr;
    }
    // Only the frame count is cut, to 600 * 48000 = 28800000 frames at 48000 Hz; the encoded bytes
    // are kept in full.
    uint64_t frames = stream.DeclaredFrames();
    if (const auto longest = uint64_t(AudioClip::kMaxSeconds * rate); frames > longest) {
        frames = longest;
        Log::Warning("Audio clip " + name + ": longer than the longest clip allowed; cut to " +
                     std::to_string(int(AudioClip::kMaxSeconds)) + " s");
    }
    // The bytes are copied because the span only borrows them, while the clip decodes from them
    // for as long as it lives.
    return std::make_shared<AudioClip>(name, int(stream.SampleRate()), stream.Channels(),
                                       size_t(frames),
                                       std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

// Answers an empty string when the sound fits, else the message to show. For example, 10000000
// stereo frames are 20000000 samples or 80000000 bytes, reported as 76 MiB since the division
// rounds down.
std::string OverSampleBudget(uint64_t frames, int channels, const DecodeLimits& limits) {
    const uint64_t samples = frames * uint64_t(channels > 0 ? channels : 0);
    if (samples <= limits.maxSamples) return "";
    constexpr uint64_t kMiB = 1u << 20;
    return "decoded it would take " + std::to_string(samples * sizeof(float) / kMiB) +
           " MiB, over the budget of " + std::to_string(limits.maxSamples * sizeof(float) / kMiB) +
           " MiB per clip";
}

// Members are initialised in the order the class declares them, so the frame count is taken before
// the samples are moved away. Declaring `samples` earlier would make it count an emptied vector.
// Samples left over after the last full frame are not counted.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name(std::move(name)),
      sampleRate(sampleRate),
      channels(channels),
      frameCount(channels > 0 ? samples.size() / size_t(channels) : 0),
      samples(std::move(samples)) {}

// Leaves the samples empty. The encoded bytes must not be empty, as IsStreamed goes by them.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, size_t frames,
                     std::vector<uint8_t> encoded)
    : name(std::move(name)),
      sampleRate(sampleRate),
      channels(channels),
      frameCount(frames),
      encoded(std::move(encoded)) {}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes,
                                             const std::string& name, std::string& error) {
    DecodedSound sound;
    bool ok = false;
    // The budget is in samples: 64 MiB at 4 bytes each is 16777216, shared by all channels.
    const DecodeLimits limits{kMaxSeconds, kMaxDecodedBytes / sizeof(float)};
    // Buffers grow with what the file holds, so running out of memory is reported as an ordinary
    // failure of this one clip.
    try {
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
            ok = DecodeWav(bytes, limits, sound, error);
        } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
            // There are three outcomes: a clip, null with a reason, or null without one, which
            // means decode it whole. Telling the last two apart needs `error` to be empty when
            // Decode is called.
            if (auto streamed = StreamedClip(bytes, name, error)) return streamed;
            if (!error.empty()) return nullptr;
            ok = DecodeOggVorbis(bytes, limits, sound, error);
        } else {
            error = "neither a WAV nor an Ogg Vorbis file";
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to decode it";
        return nullptr;
    }
    if (!ok) return nullptr;
    // A warning comes with a usable sound, so the clip is still returned.
    if (!sound.warning.empty()) Log::Warning("Audio clip " + name + ": " + sound.warning);
    return std::make_shared<AudioClip>(name, sound.sampleRate, sound.channels,
                                       std::move(sound.samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path,
                                               const std::string& assetName) {
    const std::string name = assetName.empty() ? path.string() : assetName;
    std::error_code ec;
    // The form taking an error code reports a missing file through `ec` instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Warning("Audio clip " + name + ": cannot be read (" + ec.message() + ")");
        return nullptr;
    }
    // Checked before the buffer below is allocated at the file's size.
    if (size > kMaxFileBytes) {
        Log::Warning("Audio clip " + name + ": file of " + std::to_string(size) +
                     " bytes is too large");
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    // A read that comes up short also fails here, so a partly filled buffer is not decoded. An
    // empty file passes and is then refused by Decode, having no four bytes to recognise.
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
