// GetText on the shipped English and Russian tables, as a notification or label asks for it:
// an early key, the last key of the table, and a key no table has ("Undefined").

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Application.h"
#include "engine/testing/Testing.h"
#include "game/localization/LocalizationManager.h"

namespace {

void GetText(benchmark::State& state, const char* language, const char* key) {
    engine::testing::World world;
    engine::Application::SetLanguageOverride(std::string(language));
    if (!world.LoadScene(R"({"objects": [{"name": "Localization", "components": [
            {"type": "LocalizationManager", "languageFiles": ["lang/en.xml", "lang/ru.xml"]}]}]})") ||
        !LocalizationManager::Instance) {
        state.SkipWithError("the shipped tables did not load");
        return;
    }
    const LocalizationManager& manager = *LocalizationManager::Instance;
    const std::string lookup = key;
    for (auto _ : state) benchmark::DoNotOptimize(manager.GetText(lookup));
}

BENCHMARK_CAPTURE(GetText, english_first, "en", "AddInv");
BENCHMARK_CAPTURE(GetText, english_last, "en", "CheckAccessCard3");
BENCHMARK_CAPTURE(GetText, english_missing, "en", "NoSuchKey");
BENCHMARK_CAPTURE(GetText, russian_first, "ru", "AddInv");
BENCHMARK_CAPTURE(GetText, russian_long_text, "ru", "FirstGeneratorInteraction");
BENCHMARK_CAPTURE(GetText, russian_missing, "ru", "NoSuchKey");

}  // namespace
