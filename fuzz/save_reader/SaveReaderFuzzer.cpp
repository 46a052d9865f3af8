// Feeds arbitrary bytes to the save reader, through the file as the game and the save tool read
// it (SaveFile::Read and ReadRecord) and in memory. Both reads must agree; whatever they accept
// must survive a write and a second read unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/persistence/SaveFile.h"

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

// One file per fuzzing process, rewritten for every input.
const std::string& InputFile() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("facility-save-fuzz-" + std::to_string(::getpid()) + ".dat"))
                                        .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const SaveReadResult first = SaveFile::Read(InputFile());
    const SaveRecordReadResult record = SaveFile::ReadRecord(InputFile());
    const SaveReadResult inMemory = SaveFileReader::Read({data, size});
    if (bool(first) != bool(inMemory)) std::abort();
    if (first && !record) std::abort();  // what the game takes, the tool shows
    if (!first) {
        if (first.error.empty()) std::abort();
        return 0;
    }
    if (!Same(*first.data, *inMemory.data)) std::abort();
    const std::vector<uint8_t> bytes = SaveFileWriter::Write(*first.data);
    const SaveReadResult second = SaveFileReader::Read(bytes);
    if (!second || !Same(*first.data, *second.data)) std::abort();
    return 0;
}
