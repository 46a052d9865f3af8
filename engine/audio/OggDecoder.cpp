#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundDecoders.h"

namespace engine {
namespace {

// The encoded file in memory, read through libvorbisfile's callbacks.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

size_t ReadStream(void* target, size_t size, size_t count, void* source) {
    auto& stream = *static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (stream.bytes.size() - stream.position) / size);
    std::memcpy(target, stream.bytes.data() + stream.position, items * size);
    stream.position += items * size;
    return items;
}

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

}  // namespace

bool DecodeOggVorbis(std::span<const uint8_t> bytes, const DecodeLimits& limits, DecodedSound& out,
                     std::string& error) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg stream";
        return false;
    }
    MemoryStream stream{bytes};
    const ov_callbacks callbacks{ReadStream, SeekStream, nullptr, TellStream};
    OggVorbis_File file;
    if (const int code = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); code < 0) {
        error = "not a readable Ogg Vorbis stream (vorbisfile error " + std::to_string(code) + ")";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > AudioClip::kMaxChannels) {
        error = "unsupported channel count " + std::to_string(info ? info->channels : 0);
        ov_clear(&file);
        return false;
    }
    if (info->rate < AudioClip::kMinSampleRate || info->rate > AudioClip::kMaxSampleRate) {
        error = "unsupported sample rate " + std::to_string(info->rate);
        ov_clear(&file);
        return false;
    }
    out.sampleRate = int(info->rate);
    out.channels = info->channels;
    out.samples.clear();

    const size_t maxFrames = size_t(limits.maxSeconds * double(info->rate));
    // The length the stream declares (its last page's position) says early what it would
    // take; a stream that declares less is stopped when it gets there.
    const ogg_int64_t declared = ov_pcm_total(&file, -1);
    if (declared > 0) {
        const uint64_t frames = std::min(uint64_t(declared), uint64_t(maxFrames));
        if (std::string refused = OverSampleBudget(frames, out.channels, limits);
            !refused.empty()) {
            error = std::move(refused);
            ov_clear(&file);
            return false;
        }
        out.samples.reserve(size_t(frames) * size_t(out.channels));
    }
    size_t frames = 0;
    int holes = 0;
    while (frames < maxFrames) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == 0) break;
        if (got == OV_HOLE && ++holes < kMaxHolesInARow) continue;
        if (got < 0) {
            out.warning = "the stream is damaged; playing the part before the damage";
            break;
        }
        holes = 0;
        // Chained streams may change format; a clip keeps the first one.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != out.channels || now->rate != info->rate) {
            out.warning = "the stream changes format part way; playing the first part";
            break;
        }
        const size_t take = std::min(size_t(got), maxFrames - frames);
        if (std::string refused = OverSampleBudget(frames + take, out.channels, limits);
            !refused.empty()) {
            error = std::move(refused);
            ov_clear(&file);
            return false;
        }
        for (size_t f = 0; f < take; ++f) {
            for (int c = 0; c < out.channels; ++c) {
                const float value = pcm[c][f];
                out.samples.push_back(value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f);
            }
        }
        frames += take;
        if (frames == maxFrames) {
            out.warning = "longer than the longest clip allowed; cut to " +
                          std::to_string(int(limits.maxSeconds)) + " s";
        }
    }
    ov_clear(&file);
    if (frames == 0 && !out.warning.empty()) {
        error = "no audio could be decoded: " + out.warning;
        return false;
    }
    return true;
}

}  // namespace engine
