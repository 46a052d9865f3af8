/*
 * Serializes one save record into a byte buffer in the .NET binary format by walking its object
 * graph with a queue. The public entry points size the buffer and run a one-shot writer template
 * that serves both the plain record and the one that can hold nulls, with small overloads hiding
 * the difference. Writing a reference numbers the target and queues it on first sight; taking it
 * off the queue emits its record under that number. The id counter, the queue and the ids of
 * layouts already written are shared by these steps, so the order of lookups determines the bytes.
 */
#include "game/persistence/SaveFileWriter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "game/persistence/NrbfOutput.h"

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

namespace {

// Holds because Write looks up the root first (id 1) and WriteRoot looks up the library next. An
// id taken between those two lookups would leave the item, enum and array records pointing at the
// wrong library.
constexpr int32_t kLibraryId = 2;

// The primes the runtime's hash map sizes its buckets by.
constexpr std::array<int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,
    71,      89,      107,     131,     163,     197,     239,     293,     353,
    431,     521,     631,     761,     919,     1103,    1327,    1597,    1931,
    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,
    62851,   75431,   90523,   108631,  130363,  156437,  187751,  225307,  270371,
    324449,  389357,  467237,  560689,  672827,  807403,  968897,  1162687, 1395263,
    1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

// Even numbers are settled first, so the loop tries odd divisors only. The bound includes d * d ==
// n to catch squares such as 9, and 64-bit arithmetic keeps d * d from overflowing for 32-bit
// candidates.
bool IsPrime(int64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (int64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}

// Smallest table prime not below min, so 6 gives 7 and 14 gives 17; the table must stay ascending
// for the first match to be the smallest. Past its end, odd numbers are tested one by one,
// starting at min itself when it is odd.
int32_t GetPrime(int64_t min) {
    for (const int32_t p : kPrimes)
        if (p >= min) return p;
    for (int64_t i = min | 1; i < std::numeric_limits<int32_t>::max(); i += 2)
        if (IsPrime(i) && (i - 1) % 101 != 0) return static_cast<int32_t>(i);
    return static_cast<int32_t>(min);
}

// The objects of the graph that have identity, in the serializer's sense. Items follow at
// kFirstItem + index; strings are always new objects and get no key.
enum ObjectKey : int {
    // Keys index the id table directly, so they start at 0 without gaps. A new fixed object
    // belongs before kFirstItem, otherwise its key would collide with the first item's.
    kRoot,
    kLibrary,
    kList,
    kQuestItems,
    kGeneratorItems,
    kItemsArray,
    kComparer,
    kQuestPairs,
    kGeneratorPairs,
    kFirstItem,
};

// Mono's object numbering: every lookup advances the counter (even for a known object) except
// a repeated lookup of the object looked up just before; value types take negative numbers.
class IdSequence {
public:
    explicit IdSequence(size_t objectCount) : ids(objectCount, 0) {}

    // The object's id, and whether this lookup saw it for the first time.
    int32_t Get(int key, bool& isNew) {
        if (key == prevKey) {
            isNew = false;
            return ids[key];
        }
        const int32_t current = next++;
        prevKey = key;
        // Numbering starts at 1, so 0 in the table can mean "not seen yet".
        isNew = ids[key] == 0;
        if (isNew) ids[key] = current;
        return ids[key];
    }
    int32_t NewString() {
        // A string counts as the object looked up last, so a following lookup of the earlier key
        // is no longer a repeat and advances the counter.
        prevKey = -1;
        return next++;
    }
    // Shares the counter with objects but leaves prevKey alone, so a value type between two
    // lookups of the same key does not break the repeat.
    int32_t Value() { return -(next++); }
    // Reads the number without advancing the counter. It is meant for an object being written,
    // which Reference or Write has already numbered; an unseen key gives 0.
    int32_t IdOf(int key) const { return ids[key]; }

private:
    std::vector<int32_t> ids;
    int32_t next = 1;
    int prevKey = -1;
};

// The parts of a record as the writer sees them, for the game's record and for a stored one;
// a null pointer is a null in the file.
using Map = engine::OrderedMap<std::string, bool>;
// These overloads return pointers into the record and copy nothing, so the record must outlive the
// writer. For SaveData they never return null, which lets the same template code serve both record
// types.
const std::vector<InventoryItemObject>* ListOf(const SaveData& d) {
    return &d.InventoryItems;
}
const std::vector<std::optional<StoredItem>>* ListOf(const SaveRecord& r) {
    return r.InventoryItems ? &*r.InventoryItems : nullptr;
}
const InventoryItemObject* ItemOf(const InventoryItemObject& item) {
    return &item;
}
const StoredItem* ItemOf(const std::optional<StoredItem>& item) {
    return item ? &*item : nullptr;
}
const std::string* NameOf(const InventoryItemObject& item) {
    return &item.Name;
}
const std::string* NameOf(const StoredItem& item) {
    return item.Name ? &*item.Name : nullptr;
}
const Map* MapOf(const Map& map) {
    return &map;
}
const Map* MapOf(const std::optional<Map>& map) {
    return map ? &*map : nullptr;
}

// Writes the record's graph in the serializer's order: breadth first from the root, each
// object when it leaves the queue, value types nested where they occur, a layout written in
// full the first time and referred to by id after that. A null member or slot takes no id.
template <typename Record>
class GraphWriter {
public:
    GraphWriter(const Record& data, std::vector<uint8_t>& bytes)
        : data(data),
          list(ListOf(data)),
          questItems(MapOf(data.QuestItems)),
          generatorItems(MapOf(data.GeneratorItems)),
          out(bytes),
          ids(kFirstItem + (list ? list->size() : 0)) {}

    // Good for one call per writer, since ids, queue and layout ids carry over from what was
    // written before.
    void Write() {
        bool isNew = false;
        const int32_t rootId = ids.Get(kRoot, isNew);
        out.Record(RecordType::SerializedStreamHeader);
        out.I32(rootId);
        out.I32(-1);
        out.I32(1);
        out.I32(0);
        queue.push_back(kRoot);
        // Walks by index because WriteObject appends to the queue and may reallocate it. A full
        // record goes root; list, quest map, generator map; items array, comparer, quest pairs,
        // generator pairs; then the items.
        for (size_t i = 0; i < queue.size(); ++i) WriteObject(queue[i]);
        out.Record(RecordType::MessageEnd);
    }

private:
    // A member that refers to another object: looked up, queued if new, written as a reference.
    void Reference(int key, bool present = true) {
        if (!present) return out.Record(RecordType::ObjectNull);
        bool isNew = false;
        const int32_t id = ids.Get(key, isNew);
        // Queuing only on first sight is what makes a shared object, such as the comparer both
        // maps point to, appear once in the file.
        if (isNew) queue.push_back(key);
        out.Record(RecordType::MemberReference);
        out.I32(id);
    }

    void NewString(std::string_view s) {
        out.Record(RecordType::BinaryObjectString);
        out.I32(ids.NewString());
        out.String(s);
    }

    void ClassHeader(RecordType type, int32_t id, std::string_view name,
                     std::initializer_list<std::string_view> members) {
        out.Record(type);
        out.I32(id);
        out.String(name);
        out.I32(static_cast<int32_t>(members.size()));
        for (const auto m : members) out.String(m);
    }
    // Must list one type per member, in the order given to ClassHeader. The extra details
    // (primitive kind, class name, library) follow in that same member order; a String member has
    // none.
    void Types(std::initializer_list<BinaryType> types) {
        for (const auto t : types) out.U8(static_cast<uint8_t>(t));
    }
    void Primitive(PrimitiveType t) { out.U8(static_cast<uint8_t>(t)); }
    void ClassWithId(int32_t id, int32_t metadataId) {
        out.Record(RecordType::ClassWithId);
        out.I32(id);
        out.I32(metadataId);
    }

    // Only keys queued by Reference or Write arrive here, so the map pointers dereferenced below
    // are not null. The library key is never queued, because WriteRoot writes its record directly;
    // it would fall into the item case.
    void WriteObject(int key) {
        switch (key) {
            case kRoot:
                return WriteRoot();
            case kList:
                return WriteList();
            case kQuestItems:
                return WriteMap(kQuestItems, *questItems, kQuestPairs);
            case kGeneratorItems:
                return WriteMap(kGeneratorItems, *generatorItems, kGeneratorPairs);
            case kItemsArray:
                return WriteItemsArray();
            case kComparer:
                ClassHeader(RecordType::SystemClassWithMembersAndTypes, ids.IdOf(kComparer),
                            nrbf::kComparer, {});
                return;
            case kQuestPairs:
                return WritePairs(kQuestPairs, *questItems);
            case kGeneratorPairs:
                return WritePairs(kGeneratorPairs, *generatorItems);
            default:
                return WriteItem(key);
        }
    }

    void WriteRoot() {
        bool isNew = false;
        // The library record has to come before the classes that name its id.
        const int32_t libraryId = ids.Get(kLibrary, isNew);
        out.Record(RecordType::BinaryLibrary);
        out.I32(libraryId);
        out.String(nrbf::kFacilityLibrary);

        ClassHeader(RecordType::ClassWithMembersAndTypes, ids.IdOf(kRoot), nrbf::kSaveData,
                    {"positions", "isMessageAudio", "isFirstStart", "IsNeedMessageGenerator",
                     "IsNeedMessageDoor", "InventoryItems", "QuestItems", "GeneratorItems"});
        Types({BinaryType::Class, BinaryType::Primitive, BinaryType::Primitive,
               BinaryType::Primitive, BinaryType::Primitive, BinaryType::SystemClass,
               BinaryType::SystemClass, BinaryType::SystemClass});
        out.String(nrbf::kSavePosition);
        out.I32(libraryId);
        for (int i = 0; i < 4; ++i) Primitive(PrimitiveType::Boolean);
        out.String(nrbf::kList);
        out.String(nrbf::kDictionary);
        out.String(nrbf::kDictionary);
        out.I32(libraryId);

        // The position is a value type, so its whole record sits inside the root where a reference
        // would otherwise stand. It takes -3, after root 1 and library 2.
        ClassHeader(RecordType::ClassWithMembersAndTypes, ids.Value(), nrbf::kSavePosition,
                    {"x", "y", "z"});
        Types({BinaryType::Primitive, BinaryType::Primitive, BinaryType::Primitive});
        for (int i = 0; i < 3; ++i) Primitive(PrimitiveType::Single);
        out.I32(libraryId);
        out.F32(data.positions.x);
        out.F32(data.positions.y);
        out.F32(data.positions.z);

        out.U8(data.isMessageAudio);
        out.U8(data.isFirstStart);
        out.U8(data.IsNeedMessageGenerator);
        out.U8(data.IsNeedMessageDoor);
        // With all three present they get 4, 5 and 6. A null list takes no number, so the quest
        // map moves up to 4.
        Reference(kList, list != nullptr);
        Reference(kQuestItems, questItems != nullptr);
        Reference(kGeneratorItems, generatorItems != nullptr);
    }

    void WriteList() {
        const auto size = static_cast<int32_t>(list->size());
        ClassHeader(RecordType::SystemClassWithMembersAndTypes, ids.IdOf(kList), nrbf::kList,
                    {"_items", "_size", "_version"});
        Types({BinaryType::Class, BinaryType::Primitive, BinaryType::Primitive});
        out.String(nrbf::kInventoryItemObjectArray);
        out.I32(kLibraryId);
        Primitive(PrimitiveType::Int32);
        Primitive(PrimitiveType::Int32);
        Reference(kItemsArray);
        out.I32(size);
        // The version equals the size because a list filled by single adds counts one change per
        // add. Five items give 5 and 5, while the array behind them has 8 slots.
        out.I32(size);
    }

    void WriteMap(int key, const Map& map, int pairsKey) {
        // An empty map has no KeyValuePairs member at all, so it has three members instead of four
        // and needs a different layout.
        const bool initialised = !map.empty();
        const int memberCount = initialised ? 4 : 3;
        // A layout can be reused only if the member count matches. When one map is empty and the
        // other filled, both are written in full, and the remembered layout stays that of the
        // first.
        if (mapLayoutId != 0 && mapLayoutMembers == memberCount) {
            ClassWithId(ids.IdOf(key), mapLayoutId);
        } else {
            if (initialised) {
                ClassHeader(RecordType::SystemClassWithMembersAndTypes, ids.IdOf(key),
                            nrbf::kDictionary,
                            {"Version", "Comparer", "HashSize", "KeyValuePairs"});
                Types({BinaryType::Primitive, BinaryType::SystemClass, BinaryType::Primitive,
                       BinaryType::SystemClass});
            } else {
                ClassHeader(RecordType::SystemClassWithMembersAndTypes, ids.IdOf(key),
                            nrbf::kDictionary, {"Version", "Comparer", "HashSize"});
                Types({BinaryType::Primitive, BinaryType::SystemClass, BinaryType::Primitive});
            }
            Primitive(PrimitiveType::Int32);
            out.String(nrbf::kComparer);
            Primitive(PrimitiveType::Int32);
            if (initialised) out.String(nrbf::kKeyValuePairArray);
            if (mapLayoutId == 0) {
                mapLayoutId = ids.IdOf(key);
                mapLayoutMembers = memberCount;
            }
        }
        out.I32(static_cast<int32_t>(map.size()));
        // With a full list and two filled maps, the quest map gives the comparer 8 and its pairs
        // 9. The generator map's lookup returns 8 but uses up 10, so its pairs get 11. If the
        // quest map is empty, the second lookup is an immediate repeat and uses no number.
        Reference(kComparer);
        out.I32(SaveFileWriter::MapHashSize(map.size()));
        if (initialised) Reference(pairsKey);
    }

    void WriteItemsArray() {
        const size_t size = list->size();
        // The array is as long as the list's capacity, not its item count, and the slots written
        // below must add up to exactly that length.
        const int32_t capacity = SaveFileWriter::ListCapacity(size);
        out.Record(RecordType::BinaryArray);
        out.I32(ids.IdOf(kItemsArray));
        out.U8(0);
        out.I32(1);
        out.I32(capacity);
        out.U8(static_cast<uint8_t>(BinaryType::Class));
        out.String(nrbf::kInventoryItemObject);
        out.I32(kLibraryId);
        // Null items and the spare slots after the last item are written as runs of nulls.
        int32_t nulls = 0;
        for (size_t i = 0; i < size; ++i) {
            if (!ItemOf((*list)[i])) {
                ++nulls;
                continue;
            }
            // The pending run must be flushed before the next item, or that item would land in an
            // earlier slot.
            Nulls(nulls);
            nulls = 0;
            Reference(kFirstItem + static_cast<int>(i));
        }
        // Trailing null items merge with the spare slots into one run. For A, null, B, null, null
        // the capacity is 8, so a single null follows A and a run of 2 + 8 - 5 = 5 follows B.
        Nulls(nulls + capacity - static_cast<int32_t>(size));
    }

    // Picks the form by run length: one null has its own record, 2 to 255 carry a byte count,
    // longer runs a 32-bit count. Zero writes nothing.
    void Nulls(int32_t nulls) {
        if (nulls == 1) {
            out.Record(RecordType::ObjectNull);
        } else if (nulls > 1 && nulls < 256) {
            out.Record(RecordType::ObjectNullMultiple256);
            out.U8(static_cast<uint8_t>(nulls));
        } else if (nulls >= 256) {
            out.Record(RecordType::ObjectNullMultiple);
            out.I32(nulls);
        }
    }

    void WritePairs(int key, const Map& map) {
        out.Record(RecordType::BinaryArray);
        out.I32(ids.IdOf(key));
        out.U8(0);
        out.I32(1);
        out.I32(static_cast<int32_t>(map.size()));
        out.U8(static_cast<uint8_t>(BinaryType::SystemClass));
        out.String(nrbf::kKeyValuePair);
        for (const auto& [name, value] : map) {
            // The pair takes its number before its key string does: if the counter stands at 20,
            // the pair is -20 and the string 21.
            const int32_t id = ids.Value();
            // The layout is shared by both maps, so the generator pairs refer back to the first
            // quest pair when there is one.
            if (pairLayoutId == 0) {
                pairLayoutId = id;
                ClassHeader(RecordType::SystemClassWithMembersAndTypes, id, nrbf::kKeyValuePair,
                            {"key", "value"});
                Types({BinaryType::String, BinaryType::Primitive});
                Primitive(PrimitiveType::Boolean);
            } else {
                ClassWithId(id, pairLayoutId);
            }
            NewString(name);
            out.U8(value);
        }
    }

    void WriteItem(int key) {
        // Null slots are never queued, so ItemOf gives a real item here.
        const auto& item = *ItemOf((*list)[key - kFirstItem]);
        if (itemLayoutId == 0) {
            itemLayoutId = ids.IdOf(key);
            ClassHeader(RecordType::ClassWithMembersAndTypes, ids.IdOf(key),
                        nrbf::kInventoryItemObject, {"Name", "ItemType"});
            Types({BinaryType::String, BinaryType::Class});
            out.String(nrbf::kItemType);
            // The first library id belongs to the ItemType member's class, the second to the item
            // class itself.
            out.I32(kLibraryId);
            out.I32(kLibraryId);
        } else {
            ClassWithId(ids.IdOf(key), itemLayoutId);
        }
        if (const std::string* name = NameOf(item))
            NewString(*name);
        else
            out.Record(RecordType::ObjectNull);
        // Numbered after the name: with the counter at 30, the name is 30 and the enum value -31.
        // A null name takes no number, making the value -30.
        const int32_t valueId = ids.Value();
        if (itemTypeLayoutId == 0) {
            itemTypeLayoutId = valueId;
            ClassHeader(RecordType::ClassWithMembersAndTypes, valueId, nrbf::kItemType,
                        {"value__"});
            Types({BinaryType::Primitive});
            Primitive(PrimitiveType::Int32);
            out.I32(kLibraryId);
        } else {
            ClassWithId(valueId, itemTypeLayoutId);
        }
        out.I32(static_cast<int32_t>(item.ItemType));
    }

    const Record& data;
    // Must stay declared before ids, because members are initialised in declaration order and the
    // id table is sized from this list.
    const std::remove_pointer_t<decltype(ListOf(std::declval<Record>()))>* list;
    const Map* questItems;
    const Map* generatorItems;
    nrbf::Output out;
    IdSequence ids;
    std::vector<int> queue;
    // In these layout fields 0 means not written yet, which works because no id is ever 0. Pair
    // and enum layouts have negative ids, so test against 0 rather than for a positive value.
    int32_t mapLayoutId = 0;
    int mapLayoutMembers = 0;
    int32_t pairLayoutId = 0;
    int32_t itemLayoutId = 0;
    int32_t itemTypeLayoutId = 0;
};

}  // namespace

// Doubles from 4: no items give 0, one to four give 4, five give 8. The 64-bit counter lets the
// doubling pass the 32-bit range before the cap is applied.
int32_t SaveFileWriter::ListCapacity(size_t count) {
    int64_t capacity = 0;
    while (capacity < static_cast<int64_t>(count)) capacity = capacity == 0 ? 4 : capacity * 2;
    return static_cast<int32_t>(std::min<int64_t>(capacity, 0x7FEFFFFF));
}

// Grows only when the count exceeds the size, to the first prime at or above double. Three entries
// stay at 3; ten go 3, 7, 17.
int32_t SaveFileWriter::MapHashSize(size_t count) {
    if (count == 0) return 0;
    int32_t size = 3;
    while (static_cast<int64_t>(count) > size) size = GetPrime(int64_t{size} * 2);
    return size;
}

std::vector<uint8_t> SaveFileWriter::Write(const SaveData& data) {
    std::vector<uint8_t> bytes;
    WriteTo(data, bytes);
    return bytes;
}

void SaveFileWriter::WriteTo(const SaveData& data, std::vector<uint8_t>& bytes) {
    // Clearing keeps the vector's capacity, so a buffer reused between saves seldom needs to
    // allocate. The reserve below is an estimate, not a limit.
    bytes.clear();
    bytes.reserve(2048 + 64 * (data.InventoryItems.size() + data.QuestItems.size() +
                               data.GeneratorItems.size()));
    GraphWriter<SaveData>(data, bytes).Write();
}

std::vector<uint8_t> SaveFileWriter::Write(const SaveRecord& record) {
    std::vector<uint8_t> bytes;
    // A null collection counts as zero entries in the estimate.
    bytes.reserve(2048 + 64 * ((record.InventoryItems ? record.InventoryItems->size() : 0) +
                               (record.QuestItems ? record.QuestItems->size() : 0) +
                               (record.GeneratorItems ? record.GeneratorItems->size() : 0)));
    GraphWriter<SaveRecord>(record, bytes).Write();
    return bytes;
}
