// Writing and reading a mid-game save (3 items, 6 quest items, 6 generator slots). Against the
// .NET serializer on the same record, in one run: bench/persistence/against-peer
#include <benchmark/benchmark.h>

#include "game/persistence/SaveFileReader.h"
#include "game/persistence/SaveFileWriter.h"

namespace {

// The record both benchmarks share, so the bytes read are those the write benchmark produces. The
// position's parts are sums of powers of two (31.40625 is 31 + 13/32), which a float holds
// exactly.
SaveData MidGame() {
    SaveData d;
    d.positions = {31.40625f, -3.5f, 7.0625f};
    d.isFirstStart = true;
    d.IsNeedMessageDoor = true;
    d.InventoryItems = {{"Small gear", ItemType::SmallGear},
                        {"Energy cell", ItemType::Energy},
                        {"Small gear", ItemType::SmallGear}};
    for (const char* q :
         {"QuestItem_BigGear", "QuestItem_Belt", "QuestItem_Motherboard", "QuestItem_BranchPipe",
          "QuestItem_AccessCardLevel1", "QuestItem_AccessCardLevel2"})
        d.QuestItems.Add(q, true);
    // One slot of the six is marked true. The name is turned into a std::string because == on two
    // char pointers would compare addresses, not text.
    for (const char* s : {"Slot_Energy", "Slot_SmallGear", "Slot_BigGear", "Slot_Belt",
                          "Slot_Motherboard", "Slot_BranchPipe"})
        d.GeneratorItems.Add(s, std::string(s) == "Slot_Energy");
    return d;
}

void BM_WriteMidGame(benchmark::State& state) {
    const SaveData data = MidGame();
    // Kept outside the loop so its memory can serve again in the next write. The counter below
    // reports the size after the last one.
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        SaveFileWriter::WriteTo(data, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteMidGame)->Unit(benchmark::kMicrosecond);

void BM_ReadMidGame(benchmark::State& state) {
    // Encoded once before the loop, so only decoding is timed.
    const std::vector<uint8_t> bytes = SaveFileWriter::Write(MidGame());
    for (auto _ : state) {
        SaveReadResult result = SaveFileReader::Read(bytes);
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadMidGame)->Unit(benchmark::kMicrosecond);

}  // namespace
