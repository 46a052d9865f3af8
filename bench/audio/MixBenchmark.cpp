#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/SoundMixer.h"

using engine::AudioClip;
using engine::Voice;

namespace {

// 32 looping sources, half mono at 44.1 kHz and half stereo at 22.05 kHz, with varied pitch:
// more than the game ever plays at once.
std::vector<Voice> MakeVoices(int count) {
    std::vector<float> mono(44100), stereo(2 * 22050);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.1f * std::sin(float(i) * 0.05f);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = 0.1f * std::sin(float(i) * 0.03f);
    auto monoClip = std::make_shared<const AudioClip>("mono", 44100, 1, mono);
    auto stereoClip = std::make_shared<const AudioClip>("stereo", 22050, 2, stereo);
    std::vector<Voice> voices(count);
    for (int i = 0; i < count; ++i) {
        voices[i].clip = i % 2 ? stereoClip : monoClip;
        voices[i].loop = true;
        voices[i].pitch = 0.8f + 0.02f * float(i);
        voices[i].volume = 0.5f;
        voices[i].Start();
    }
    return voices;
}

// One 1024-frame block (21 ms of sound at 48 kHz) of `range(0)` sources.
void BM_MixBlock(benchmark::State& state) {
    const engine::SoundMixer mixer;
    auto voices = MakeVoices(int(state.range(0)));
    std::vector<Voice*> pointers;
    for (Voice& v : voices) pointers.push_back(&v);
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.Mix(pointers, 1.0f, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(8)->Arg(32);

// Advancing 32 sources by one frame's worth with no device (the headless path).
void BM_AdvanceSilently(benchmark::State& state) {
    const engine::SoundMixer mixer;
    auto voices = MakeVoices(32);
    std::vector<Voice*> pointers;
    for (Voice& v : voices) pointers.push_back(&v);
    for (auto _ : state) {
        mixer.Advance(pointers, 800);
        benchmark::DoNotOptimize(voices[0].position);
    }
}
BENCHMARK(BM_AdvanceSilently);

}  // namespace
