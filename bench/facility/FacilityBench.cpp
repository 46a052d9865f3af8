#include <benchmark/benchmark.h>

#include "FacilityLevel.h"
#include "game/facility/CheckListController.h"
#include "game/facility/GeneratorInteraction.h"
#include "game/persistence/Saves.h"

namespace {

// A mid-game level: the generator visited, two slots filled, two cards and two parts carried.
void MidGame(FacilityLevel& level) {
    level.Load();
    Saves::Instanse->saveData.IsNeedMessageGenerator = false;
    level.Give("Energy", ItemType::Energy);
    level.Give("Gear", ItemType::SmallGear);
    GeneratorInteraction::Instance->InputItemToGenerator();
    level.Give("Card 1", ItemType::AccessCardLevel1);
    level.Give("Card 2", ItemType::AccessCardLevel2);
    level.Give("Spare gear", ItemType::BigGear);
    level.Give("Spare energy", ItemType::Energy);
}

// One recalculation of the eight-row checklist.
void BM_RecalculatingCheckList(benchmark::State& state) {
    FacilityLevel level;
    MidGame(level);
    for (auto _ : state) CheckListController::Instance->RecalculatingCheckList();
}
BENCHMARK(BM_RecalculatingCheckList);

// A use of the generator that fits nothing: the save to disk, the walk over four carried items
// and the checklist.
void BM_GeneratorUseFittingNothing(benchmark::State& state) {
    FacilityLevel level;
    MidGame(level);
    for (auto _ : state) GeneratorInteraction::Instance->InputItemToGenerator();
}
BENCHMARK(BM_GeneratorUseFittingNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
