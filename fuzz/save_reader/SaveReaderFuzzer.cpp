// Feeds arbitrary bytes to the save reader. Whatever it accepts must survive a write and a
// second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/persistence/SaveFileReader.h"
#include "game/persistence/SaveFileWriter.h"

namespace {

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const SaveData& a, const SaveData& b) {
    return SameBits(a.positions.x, b.positions.x) && SameBits(a.positions.y, b.positions.y) &&
           SameBits(a.positions.z, b.positions.z) && a.isMessageAudio == b.isMessageAudio &&
           a.isFirstStart == b.isFirstStart &&
           a.IsNeedMessageGenerator == b.IsNeedMessageGenerator &&
           a.IsNeedMessageDoor == b.IsNeedMessageDoor && a.InventoryItems == b.InventoryItems &&
           a.QuestItems == b.QuestItems && a.GeneratorItems == b.GeneratorItems;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SaveReadResult first = SaveFileReader::Read({data, size});
    if (!first) {
        if (first.error.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> bytes = SaveFileWriter::Write(*first.data);
    const SaveReadResult second = SaveFileReader::Read(bytes);
    if (!second || !Same(*first.data, *second.data)) std::abort();
    return 0;
}
