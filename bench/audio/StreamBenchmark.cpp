// A shipped music track (66 s) decoded whole against streamed as it plays: the time to load
// it, the time to play it through once at 48 kHz, and the heap each way holds while it plays
// ("held", from the allocator's own count).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundDecoders.h"
#include "engine/audio/SoundMixer.h"

using engine::AudioClip;
using engine::Voice;

namespace {

const std::vector<uint8_t>& MusicBytes() {
    // A function-local static, so the file is read on the first call only and later iterations
    // work from memory.
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream file(FACILITY_CONTENT_DIR "/sounds/bg_music_1.ogg", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }();
    return bytes;
}

// The streamed way goes through AudioClip::Decode; the other calls the Ogg decoder directly and
// builds the clip from the finished samples. Both start from the same bytes in memory.
std::shared_ptr<const AudioClip> LoadMusic(bool streamed) {
    std::string error;
    if (streamed) return AudioClip::Decode(MusicBytes(), "bg_music_1.ogg", error);
    engine::DecodedSound sound;
    engine::DecodeOggVorbis(MusicBytes(), {AudioClip::kMaxSeconds, AudioClip::kMaxDecodedBytes / 4},
                            sound, error);
    return std::make_shared<const AudioClip>("bg_music_1.ogg", sound.sampleRate, sound.channels,
                                             std::move(sound.samples));
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// range(0): 0 decodes whole, 1 streams.
void BM_LoadMusic(benchmark::State& state) {
    const bool streamed = state.range(0) == 1;
    for (auto _ : state) {
        const auto clip = LoadMusic(streamed);
        Voice voice;
        voice.clip = clip;
        voice.Start();
        // Room for 1024 stereo frames, two floats each. Mixing one block makes the timing reach to
        // the first sound, so work that streaming puts off until playback is counted as well.
        std::vector<float> first(2 * 1024);
        engine::SoundMixer().Mix(std::vector<Voice*>{&voice}, 1.0f, first);  // the first sound
        benchmark::DoNotOptimize(first.data());
    }
    state.SetLabel(streamed ? "streamed" : "whole");
}
BENCHMARK(BM_LoadMusic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlayMusicThrough(benchmark::State& state) {
    const bool streamed = state.range(0) == 1;
    const engine::SoundMixer mixer;
    std::vector<float> out(2 * 1024);
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        const auto clip = LoadMusic(streamed);
        Voice voice;
        voice.clip = clip;
        voice.Start();
        size_t frames = 0;
        // The mixer has to clear `playing` at the clip's end, or this never stops. A 66 s track at
        // 48 kHz takes about 3,094 blocks of 1024 frames.
        while (voice.playing) {
            mixer.Mix(std::vector<Voice*>{&voice}, 1.0f, out);
            frames += 1024;
            // Samples once per pass, after 16 blocks or 16,384 frames, about 0.34 s in: the voice
            // has settled into playing and the track is far from its end. The largest reading of
            // all passes is kept.
            if (frames == 1024 * 16) held = std::max(held, HeapInUse() - before);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["held_KiB"] = double(held) / 1024.0;
    state.SetLabel(streamed ? "streamed" : "whole");
}
BENCHMARK(BM_PlayMusicThrough)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
