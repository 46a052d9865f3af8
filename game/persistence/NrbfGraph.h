#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/persistence/NrbfFormat.h"

// The records of one save file, parsed but not yet interpreted: objects by id, their member
// values and array elements, and where each came from (for error messages). Strings point into
// the file's bytes, which must outlive the graph.
namespace nrbf {

// A malformed or unacceptable file: what is wrong and at which byte.
class FormatError : public std::runtime_error {
public:
    FormatError(size_t offset, const std::string& what);
    size_t offset;
};

// The types a save file may contain; anything else is refused while parsing.
enum class TypeKind : uint8_t {
    SaveData,
    SavePosition,
    InventoryItemObject,
    ItemType,
    List,
    Dictionary,
    Comparer,
    KeyValuePair,
};
std::string_view TypeKindName(TypeKind kind);

// What an array's elements are declared as.
enum class ElementKind : uint8_t { Items, Pairs, Object };

struct Value {
    enum class Kind : uint8_t { Null, NullRun, Primitive, Object };
    Kind kind = Kind::Null;
    PrimitiveType primitive{};
    bool inlined = false;  // an Object written in place rather than referred to
    int32_t id = 0;        // Object: the object's id
    uint32_t object = 0;   // Object: its index in Graph::objects, once references are resolved
    uint32_t count = 1;    // NullRun: slots covered
    uint32_t offset = 0;
    uint64_t bits = 0;  // Primitive: the raw little-endian value
};

struct Member {
    std::string_view name;
    BinaryType type{};
    PrimitiveType primitive{};  // meaningful for Primitive members
};

// A class's member list, as a record describes it; its members are in Graph::members.
struct Layout {
    TypeKind type{};
    std::string_view name;
    uint32_t firstMember = 0;
    uint32_t memberCount = 0;
};

// Object ids to indices: a plain table, grown as needed, for the small ids writers hand out
// (either sign, as an id and its negation never both occur), a hash map for the rest, so a file
// with huge ids costs no more than one with small ones.
class IdTable {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Ids below denseLimit in magnitude go to the table.
    explicit IdTable(size_t denseLimit = 0) : limit(denseLimit) {}

    // The index stored for exactly this id, or kNone.
    uint32_t Get(int32_t id) const {
        if (const size_t slot = Slot(id); slot < limit)
            return slot < dense.size() && IdOf(dense[slot]) == id ? IndexOf(dense[slot]) : kNone;
        const auto it = sparse.find(id);
        return it == sparse.end() ? kNone : it->second;
    }
    // True when the id or its negation has an index.
    bool Taken(int32_t id) const {
        if (const size_t slot = Slot(id); slot < limit)
            return slot < dense.size() && dense[slot] != 0;
        return sparse.count(id) || (id != INT32_MIN && sparse.count(-id));
    }
    void Set(int32_t id, uint32_t index) {
        const size_t slot = Slot(id);
        if (slot >= limit) {
            sparse[id] = index;
            return;
        }
        if (slot >= dense.size()) dense.resize(std::max({slot + 1, 2 * dense.size(), size_t{64}}));
        dense[slot] = uint64_t{static_cast<uint32_t>(id)} | (uint64_t{index} + 1) << 32;
    }

private:
    static size_t Slot(int32_t id) {
        return id == INT32_MIN ? SIZE_MAX : static_cast<size_t>(id < 0 ? -id : id);
    }
    // An entry is the id in the low half and 1 + the index in the high half; 0 when empty, so
    // a fresh table is one memset.
    static int32_t IdOf(uint64_t entry) { return static_cast<int32_t>(entry & 0xffffffffu); }
    static uint32_t IndexOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32) - 1; }

    size_t limit;
    std::vector<uint64_t> dense;
    std::unordered_map<int32_t, uint32_t> sparse;
};

struct Object {
    enum class Kind : uint8_t { Class, String, Array, Library };
    Kind kind = Kind::Class;
    ElementKind element = ElementKind::Object;
    TypeKind type{};  // Class
    int32_t id = 0;
    uint32_t offset = 0;      // where its record starts
    uint32_t layout = 0;      // Class: index into Graph::layouts
    uint32_t firstValue = 0;  // members or elements, in Graph::values
    uint32_t valueCount = 0;
    int32_t arrayLength = 0;
    std::string_view text;  // String: its text; Library: its name
    uint32_t refCount = 0;  // places that refer to it or hold it in place
};

struct Graph {
    int32_t rootId = 0;
    size_t trailingBytes = 0;
    size_t endOffset = 0;  // offset of the MessageEnd record
    std::vector<Object> objects;
    std::vector<Layout> layouts;
    std::vector<Member> members;
    std::vector<Value> values;
    IdTable byId;

    const Object* Find(int32_t id) const {
        const uint32_t index = byId.Get(id);
        return index == IdTable::kNone ? nullptr : &objects[index];
    }
    const Value* ValuesOf(const Object& o) const { return values.data() + o.firstValue; }
    const Member* MembersOf(const Layout& l) const { return members.data() + l.firstMember; }
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no cut sequence.
bool IsValidUtf8(std::string_view s);

// Reads every record of a file into a graph, refusing malformed structure, absurd sizes,
// types outside the save's graph, duplicate or zero ids and references that resolve nowhere.
Graph Parse(const uint8_t* data, size_t size);

}  // namespace nrbf
