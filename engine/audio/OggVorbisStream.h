#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

// An Ogg Vorbis stream in memory, decoded a little at a time: the whole-clip decoder reads it
// to the end, a streamed clip reads it as it plays and seeks back when it loops. The bytes are
// the caller's and must outlive the stream.
class OggVorbisStream {
public:
    // What one read gave.
    enum class Read {
        Frames,   // `frames` frames were decoded
        End,      // the stream is over
        Hole,     // data is missing here; reading on skips it
        Damaged,  // nothing more can be decoded; `error` says why
    };
    struct Result {
        Read what = Read::End;
        size_t frames = 0;
    };

    OggVorbisStream();
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    // Reads the headers. False with `error` set when the bytes are not a stream of one to
    // AudioClip::kMaxChannels channels at a rate the clips allow.
    bool Open(std::span<const uint8_t> bytes, std::string& error);

    int Channels() const { return channels; }
    long SampleRate() const { return sampleRate; }
    // The length the stream declares (its last page's position), 0 when it declares none.
    // A damaged stream may hold less.
    uint64_t DeclaredFrames() const { return declaredFrames; }

    // Decodes at most `maxFrames` frames into `out` (interleaved, room for maxFrames ×
    // Channels()), each sample clamped to [-1, 1] and a sample that is not a number silent.
    // A change of format part way (a chained stream) is damage: a clip keeps one format.
    Result ReadFrames(float* out, size_t maxFrames, std::string& error);

    // Moves to `frame`, exactly: the next read starts there. False with `error` set.
    bool Seek(uint64_t frame, std::string& error);

private:
    struct File;
    std::unique_ptr<File> file;
    int channels = 0;
    long sampleRate = 0;
    uint64_t declaredFrames = 0;
};

}  // namespace engine
