/*
 * Serves single frames of an encoded clip from a sliding window of decoded samples. At answers
 * from the window and calls Load on a miss; Load seeks or slides the window, and Fill decodes
 * until it is full or reaches the clip's FrameCount. A failed seek or read goes through Fail,
 * after which the stream only returns null.
 */
#include "engine/audio/ClipStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Log.h"

namespace engine {

ClipStream::ClipStream(std::shared_ptr<const AudioClip> streamed)
    : clip(std::move(streamed)), channels(size_t(clip->Channels())) {
    std::string error;
    if (!stream.Open(clip->Encoded(), error)) {
        Fail(0, error);
        return;
    }
    window.resize(kWindowFrames * channels);
    if (!Fill()) return;
    head.assign(window.begin(), window.begin() + ptrdiff_t(channels));
}

const float* ClipStream::Load(size_t index) {
    if (damaged || clip->FrameCount() == 0) return nullptr;
    index = std::min(index, clip->FrameCount() - 1);
    // A frame behind the window, or a whole window or more past its end, is reached by seeking;
    // nearer ones by decoding on. With `first` 0 and `count` 8192, frame 16383 decodes on and
    // 16384 seeks.
    if (index < first || index >= first + count + kWindowFrames) {
        std::string error;
        if (!stream.Seek(index, error)) {
            Fail(index, error);
            return nullptr;
        }
        first = index;
        count = 0;
    }
    while (index >= first + count) {
        // What lies before `index` is played, but for the one frame an interpolation between
        // it and `index` still reads; the rest moves to the front.
        const size_t keep = std::max(index, first + 1) - 1;
        // With `first` 0, `count` 8192 and `index` 8192, `keep` is 8191: one frame stays and 8191
        // new ones fit behind it. For an index further ahead the drop is capped at `count`, and
        // the loop goes round until the window reaches it.
        const size_t drop = std::min(keep - first, count);
        std::memmove(window.data(), window.data() + drop * channels,
                     (count - drop) * channels * sizeof(float));
        first += drop;
        count -= drop;
        if (!Fill()) return nullptr;
    }
    return window.data() + (index - first) * channels;
}

bool ClipStream::Fill() {
    while (count < kWindowFrames && first + count < clip->FrameCount()) {
        const size_t want = std::min(kWindowFrames - count, clip->FrameCount() - first - count);
        std::string error;
        const auto got = stream.ReadFrames(window.data() + count * channels, want, error);
        switch (got.what) {
            case OggVorbisStream::Read::Frames:
                count += got.frames;
                break;
            case OggVorbisStream::Read::End:
                Fail(first + count, "the stream ends before its declared length");
                return false;
            case OggVorbisStream::Read::Hole:
                Fail(first + count, "the stream is damaged (data is missing)");
                return false;
            case OggVorbisStream::Read::Damaged:
                Fail(first + count, error);
                return false;
        }
    }
    return true;
}

void ClipStream::Fail(size_t index, const std::string& why) {
    damaged = true;
    // With nothing held, the range test in At fails for every index, so later calls reach Load and
    // its check of `damaged`.
    count = 0;
    window = {};
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", double(index) / clip->SampleRate());
    Log::Warning("Audio clip " + clip->Name() + ": " + why + " at " + at + " s; the clip stops");
}

}  // namespace engine
