/*
 * Decodes Ogg Vorbis from memory with libvorbisfile, piece by piece through OggVorbisStream or
 * whole through DecodeOggVorbis. Open has to succeed before ReadFrames or Seek can work; it
 * connects the library to the bytes through callbacks and records the format that later reads are
 * held to. DecodeOggVorbis drives the same class in a loop until the end, damage or the length
 * limit. Failures set `error`, while a sound that is cut short but usable succeeds with `warning`
 * set.
 */
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbisStream.h"
#include "engine/audio/SoundDecoders.h"

namespace engine {
namespace {

// The encoded file in memory, read through libvorbisfile's callbacks.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

// Hands out whole items only, as fread does: with 10 bytes left and a size of 4 it copies 8 bytes
// and returns 2. At the end it returns 0.
size_t ReadStream(void* target, size_t size, size_t count, void* source) {
    auto& stream = *static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (stream.bytes.size() - stream.position) / size);
    std::memcpy(target, stream.bytes.data() + stream.position, items * size);
    stream.position += items * size;
    return items;
}

// Follows fseek: SEEK_SET leaves `base` at 0, and a refused target returns -1 with the position
// unchanged. A target equal to the size is valid, because the library seeks to the end to find the
// length.
int SeekStream(void* source, ogg_int64_t offset, int whence) {
    auto& stream = *static_cast<MemoryStream*>(source);
    const ogg_int64_t size = ogg_int64_t(stream.bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = ogg_int64_t(stream.position);
    if (whence == SEEK_END) base = size;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    stream.position = size_t(target);
    return 0;
}

long TellStream(void* source) {
    return long(static_cast<MemoryStream*>(source)->position);
}

// A damaged stream can report holes over and over; past this many in a row it is given up.
constexpr int kMaxHolesInARow = 64;
// Frames asked of the decoder at a time when a clip is decoded whole.
constexpr size_t kReadFrames = 4096;

}  // namespace

struct OggVorbisStream::File {
    MemoryStream memory;
    OggVorbis_File vorbis;
    // Set only after ov_open_callbacks succeeds. Before that `vorbis` is uninitialised, and after
    // a failed open the library has already released it, so ov_clear must not run.
    bool open = false;

    ~File() {
        if (open) ov_clear(&vorbis);
    }
};

OggVorbisStream::OggVorbisStream() = default;
// Defined here because the unique_ptr needs the complete File type to delete it.
OggVorbisStream::~OggVorbisStream() = default;

bool OggVorbisStream::Open(std::span<const uint8_t> bytes, std::string& error) {
    // The old stream goes first, so after a failed Open the object counts as closed and reads and
    // seeks report that.
    file.reset();
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg stream";
        return false;
    }
    // The library keeps a pointer to `memory`, so File lives on the heap, where its address stays
    // the same when the unique_ptr moves into `file`. The early returns below release it through
    // its destructor.
    auto opened = std::make_unique<File>();
    opened->memory.bytes = bytes;
    // The close callback is null because the bytes belong to the caller.
    const ov_callbacks callbacks{ReadStream, SeekStream, nullptr, TellStream};
    if (const int code = ov_open_callbacks(&opened->memory, &opened->vorbis, nullptr, 0, callbacks);
        code < 0) {
        error = "not a readable Ogg Vorbis stream (vorbisfile error " + std::to_string(code) + ")";
        return false;
    }
    opened->open = true;
    const vorbis_info* info = ov_info(&opened->vorbis, -1);
    if (!info || info->channels < 1 || info->channels > AudioClip::kMaxChannels) {
        error = "unsupported channel count " + std::to_string(info ? info->channels : 0);
        return false;
    }
    if (info->rate < AudioClip::kMinSampleRate || info->rate > AudioClip::kMaxSampleRate) {
        error = "unsupported sample rate " + std::to_string(info->rate);
        return false;
    }
    channels = info->channels;
    sampleRate = info->rate;
    const ogg_int64_t declared = ov_pcm_total(&opened->vorbis, -1);
    // ov_pcm_total returns a negative code when it cannot tell the length; that becomes 0, meaning
    // none declared.
    declaredFrames = declared > 0 ? uint64_t(declared) : 0;
    file = std::move(opened);
    return true;
}

OggVorbisStream::Result OggVorbisStream::ReadFrames(float* out, size_t maxFrames,
                                                    std::string& error) {
    if (!file) {
        error = "the stream is not open";
        return {Read::Damaged};
    }
    float** pcm = nullptr;
    int section = 0;
    // The cap of 1048576 frames keeps the value within int. A read may give fewer frames than
    // asked for, so callers go by the returned count.
    const int ask = int(std::min<size_t>(maxFrames, 1u << 20));
    const long got = ov_read_float(&file->vorbis, &pcm, ask, &section);
    if (got == 0) return {Read::End};
    if (got == OV_HOLE) return {Read::Hole};
    if (got < 0) {
        error = "the stream is damaged (vorbisfile error " + std::to_string(got) + ")";
        return {Read::Damaged};
    }
    const vorbis_info* now = ov_info(&file->vorbis, section);
    // The loop below indexes `pcm` by the channel count found in Open, so a section with another
    // count must be stopped before it.
    if (!now || now->channels != channels || now->rate != sampleRate) {
        error = "the stream changes format part way";
        return {Read::Damaged};
    }
    const size_t frames = std::min(size_t(got), maxFrames);
    // The library gives one array per channel; this interleaves them. The comparison of `value`
    // with itself fails only for NaN, which std::clamp would let through.
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const float value = pcm[c][f];
            *out++ = value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
        }
    }
    return {Read::Frames, frames};
}

bool OggVorbisStream::Seek(uint64_t frame, std::string& error) {
    if (!file) {
        error = "the stream is not open";
        return false;
    }
    if (const int code = ov_pcm_seek(&file->vorbis, ogg_int64_t(frame)); code != 0) {
        error = "cannot seek to frame " + std::to_string(frame) + " (vorbisfile error " +
                std::to_string(code) + ")";
        return false;
    }
    return true;
}

bool DecodeOggVorbis(std::span<const uint8_t> bytes, const DecodeLimits& limits, DecodedSound& out,
                     std::string& error) {
    OggVorbisStream stream;
    if (!stream.Open(bytes, error)) return false;
    out.sampleRate = int(stream.SampleRate());
    out.channels = stream.Channels();
    out.samples.clear();

    const size_t maxFrames = size_t(limits.maxSeconds * double(stream.SampleRate()));
    // The declared length says early what the clip would take; a stream that declares less is
    // stopped when it gets there.
    if (stream.DeclaredFrames() > 0) {
        // The declared length is capped and checked against the budget before memory is reserved,
        // so a huge declaration cannot by itself cause a huge allocation.
        const uint64_t frames = std::min(stream.DeclaredFrames(), uint64_t(maxFrames));
        if (std::string refused = OverSampleBudget(frames, out.channels, limits);
            !refused.empty()) {
            error = std::move(refused);
            return false;
        }
        out.samples.reserve(size_t(frames) * size_t(out.channels));
    }
    std::vector<float> chunk(kReadFrames * size_t(out.channels));
    size_t frames = 0;
    int holes = 0;
    while (frames < maxFrames) {
        std::string damage;
        const auto got = stream.ReadFrames(chunk.data(), kReadFrames, damage);
        if (got.what == OggVorbisStream::Read::End) break;
        // The counter moves only on a hole: 63 in a row are skipped, and the 64th falls through to
        // the next test, which ends decoding with a warning. A good read sets it back to 0.
        if (got.what == OggVorbisStream::Read::Hole && ++holes < kMaxHolesInARow) continue;
        if (got.what != OggVorbisStream::Read::Frames) {
            // `damage` is empty after a hole, since ReadFrames writes no text for one.
            out.warning = (damage.empty() ? "the stream is damaged" : damage) +
                          "; playing the part before the damage";
            break;
        }
        holes = 0;
        const size_t take = std::min(got.frames, maxFrames - frames);
        // Checked again on the frames really decoded, before they are appended, because the stream
        // may have declared no length.
        if (std::string refused = OverSampleBudget(frames + take, out.channels, limits);
            !refused.empty()) {
            error = std::move(refused);
            return false;
        }
        out.samples.insert(out.samples.end(), chunk.begin(),
                           chunk.begin() + ptrdiff_t(take * size_t(out.channels)));
        frames += take;
        if (frames == maxFrames) {
            out.warning = "longer than the longest clip allowed; cut to " +
                          std::to_string(int(limits.maxSeconds)) + " s";
        }
    }
    // Damage before the first frame is a failure, whereas damage later keeps what was decoded. A
    // stream that ends cleanly without any frames still succeeds, with no samples.
    if (frames == 0 && !out.warning.empty()) {
        error = "no audio could be decoded: " + out.warning;
        return false;
    }
    return true;
}

}  // namespace engine
