#pragma once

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
    uint32_t count = 1;    // NullRun: slots covered
    uint32_t offset = 0;
    uint64_t bits = 0;  // Primitive: the raw little-endian value
};

struct Layout {
    TypeKind type{};
    std::string_view name;
    std::vector<std::string_view> members;
    std::vector<BinaryType> types;
    std::vector<PrimitiveType> primitives;  // per member; meaningful for Primitive members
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
    std::vector<Value> values;
    std::unordered_map<int32_t, uint32_t> byId;

    const Object* Find(int32_t id) const {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : &objects[it->second];
    }
    const Value* ValuesOf(const Object& o) const { return values.data() + o.firstValue; }
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no cut sequence.
bool IsValidUtf8(std::string_view s);

// Reads every record of a file into a graph, refusing malformed structure, absurd sizes,
// types outside the save's graph, duplicate or zero ids and references that resolve nowhere.
Graph Parse(const uint8_t* data, size_t size);

}  // namespace nrbf
