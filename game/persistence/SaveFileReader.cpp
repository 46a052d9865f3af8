/*
 * Decodes the bytes of a save into a SaveRecord and, for the game, into SaveData. nrbf::Parse
 * yields a flat graph; GraphReader walks it from the root, checking and copying, and then checks
 * the objects the walk did not reach. MemberSlots is built beforehand so that members are found by
 * index. Bad content is thrown as FormatError and becomes text in ReadRecord. A null that the
 * serializer accepts but the game cannot hold is noted as a refusal instead, which ReadRecord
 * returns beside the record and Read turns into an error.
 */
#include "game/persistence/SaveFileReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "game/persistence/NrbfGraph.h"

using nrbf::FormatError;
using nrbf::Graph;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::TypeKind;
using nrbf::Value;

namespace {

std::string_view PrimitiveName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        default:
            // The name goes only into error messages, so a type without a case needs no more than
            // a placeholder.
            return "?";
    }
}

// The value as a signed integer, for the integer primitives (the runtime converts between them).
std::optional<int64_t> Integer(const Value& v) {
    if (v.kind != Value::Kind::Primitive) return std::nullopt;
    switch (v.primitive) {
        case PrimitiveType::Byte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
            // Unsigned types of up to 32 bits fit in int64_t, so no range check is needed.
            return static_cast<int64_t>(v.bits);
        case PrimitiveType::SByte:
            // Narrowing to the type's own width first brings back the sign: a low byte of 0xFF
            // becomes -1, while widening it directly would give 255.
            return static_cast<int8_t>(v.bits);
        case PrimitiveType::Int16:
            return static_cast<int16_t>(v.bits);
        case PrimitiveType::Int32:
            return static_cast<int32_t>(v.bits);
        case PrimitiveType::Int64:
            return static_cast<int64_t>(v.bits);
        case PrimitiveType::UInt64:
            // Values above 2^63 - 1 have no int64_t counterpart and count as no integer at all.
            if (v.bits > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(v.bits);
        default:
            // Boolean ends here too, so a member read through Int may not be typed Boolean.
            return std::nullopt;
    }
}

// Names a place in the record for an error message; built into text only when one is needed.
struct Where {
    // Both texts are views, so a Where must not outlive the strings it was made from.
    std::string_view text;
    // A negative index means the place has no position, and Str then gives the text alone.
    int64_t index = -1;
    std::string_view owner = {};

    // The one-argument constructors are implicit so that callers can pass plain text. A literal
    // needs this one: going through string_view would take two user-defined conversions, which C++
    // does not do implicitly.
    Where(const char* text) : text(text) {}
    Where(std::string_view text) : text(text) {}
    Where(std::string_view text, int64_t index, std::string_view owner)
        : text(text), index(index), owner(owner) {}

    std::string Str() const {
        // Where("item", 3, "the list") becomes "item 3 of the list".
        std::string s(text);
        if (index >= 0) {
            s += ' ';
            s += std::to_string(index);
            s += " of ";
            s += owner;
        }
        return s;
    }
};

// The members the reader looks up, of every type of the graph.
enum class Field : uint8_t {
    // The order matters: the members of a type stand together, FieldsOf describes them as ranges,
    // and kFieldNames is indexed by the same numbers. A new member belongs inside its type's
    // group, with its name at the same position in the table.
    positions,
    isMessageAudio,
    isFirstStart,
    IsNeedMessageGenerator,
    IsNeedMessageDoor,
    InventoryItems,
    QuestItems,
    GeneratorItems,
    x,
    y,
    z,
    Name,
    ItemType,
    value__,
    _items,
    _size,
    Version,
    Comparer,
    HashSize,
    KeyValuePairs,
    key,
    value,
};
// Relies on value staying the last enumerator. It is number 21 now, which makes 22 fields.
constexpr size_t kFieldCount = size_t(Field::value) + 1;
// The fixed size makes a surplus name a compile error, but a forgotten one would only leave an
// empty entry at the end.
constexpr std::string_view kFieldNames[kFieldCount] = {"positions",
                                                       "isMessageAudio",
                                                       "isFirstStart",
                                                       "IsNeedMessageGenerator",
                                                       "IsNeedMessageDoor",
                                                       "InventoryItems",
                                                       "QuestItems",
                                                       "GeneratorItems",
                                                       "x",
                                                       "y",
                                                       "z",
                                                       "Name",
                                                       "ItemType",
                                                       "value__",
                                                       "_items",
                                                       "_size",
                                                       "Version",
                                                       "Comparer",
                                                       "HashSize",
                                                       "KeyValuePairs",
                                                       "key",
                                                       "value"};

// The fields of each type: [first, last).
std::pair<Field, Field> FieldsOf(TypeKind type) {
    // Each range ends at the first field of the next group. SavePosition runs from x (8) up to but
    // not including Name (11), which covers x, y and z.
    switch (type) {
        case TypeKind::SaveData:
            return {Field::positions, Field::x};
        case TypeKind::SavePosition:
            return {Field::x, Field::Name};
        case TypeKind::InventoryItemObject:
            return {Field::Name, Field::value__};
        case TypeKind::ItemType:
            return {Field::value__, Field::_items};
        case TypeKind::List:
            return {Field::_items, Field::Version};
        case TypeKind::Dictionary:
            return {Field::Version, Field::key};
        case TypeKind::KeyValuePair:
            // One past the last enumerator. The cast is valid because the enum has uint8_t as its
            // fixed underlying type.
            return {Field::key, Field(kFieldCount)};
        case TypeKind::Comparer:
            break;
    }
    // An empty range: no member of a comparer is looked up.
    return {Field::positions, Field::positions};
}

// Where each field sits in each layout, worked out once per layout rather than per object.
class MemberSlots {
public:
    // Real indexes start at 0, which leaves the negative numbers free as markers.
    static constexpr int16_t kAbsent = -1;
    static constexpr int16_t kTwice = -2;

    // One flat table with a row of 22 fields for each layout: _size (field 15) of layout 2 is at 2
    // * 22 + 15 = 59. Fields that belong to other types stay kAbsent.
    explicit MemberSlots(const Graph& graph) : slots(graph.layouts.size() * kFieldCount, kAbsent) {
        for (size_t l = 0; l < graph.layouts.size(); ++l) {
            const nrbf::Layout& layout = graph.layouts[l];
            const nrbf::Member* members = graph.MembersOf(layout);
            const auto [first, last] = FieldsOf(layout.type);
            for (uint32_t i = 0; i < layout.memberCount; ++i)
                for (size_t f = size_t(first); f < size_t(last); ++f) {
                    // A member whose name matches no field of the type is passed over here, so
                    // extra members cause no error.
                    if (members[i].name != kFieldNames[f]) continue;
                    int16_t& slot = slots[l * kFieldCount + f];
                    // The first match stores the index and a second one turns it into kTwice,
                    // which further matches leave alone. Nothing is thrown until Member looks the
                    // field up.
                    slot = slot == kAbsent ? static_cast<int16_t>(i) : kTwice;
                }
        }
    }
    // The member's index in the layout, kAbsent or kTwice.
    int16_t Of(uint32_t layout, Field f) const { return slots[layout * kFieldCount + size_t(f)]; }

private:
    std::vector<int16_t> slots;
};

// Far more than a save holds; keeps a hostile map from costing quadratic time.
constexpr uint32_t kMaxMapEntries = 4096;

// Turns a parsed graph into the record, checking each object against its type. Nulls the
// serializer reads but the game cannot hold are kept, and the first one reached from the root
// is noted as the refusal.
class GraphReader {
public:
    explicit GraphReader(const Graph& graph)
        : graph(graph), slots(graph), state(graph.objects.size()) {}

    SaveRecord Run() {
        const Object* root = graph.Find(graph.rootId);
        if (!root)
            throw FormatError(0,
                              "the root id " + std::to_string(graph.rootId) + " names no record");
        // The root is held to its type here because ReadSaveData takes that for granted.
        if (root->kind != Object::Kind::Class || root->type != TypeKind::SaveData)
            throw FormatError(root->offset,
                              "the root object is " + Describe(*root) + ", not SaveData");
        SaveRecord data = ReadSaveData(*root);
        // From here on the checks stay the same, but NoteNull records nothing, as the objects
        // still to come are not part of the record.
        inRecord = false;
        // Every object is checked, also those the record does not reach: the runtime builds
        // them all.
        for (size_t i = 0; i < graph.objects.size(); ++i) {
            const Object& o = graph.objects[i];
            // Objects reached from the root, or through an earlier object of this loop, are
            // already marked and are not checked again from here.
            if (o.kind == Object::Kind::Class && !state[i].validated) Validate(o);
        }
        // This must follow the loop above, because lists and maps outside the record claim their
        // arrays only when they are validated there.
        for (size_t i = 0; i < graph.objects.size(); ++i) {
            const Object& o = graph.objects[i];
            if (o.kind != Object::Kind::Array) continue;
            if (state[i].claimedBy == 0)
                throw FormatError(o.offset,
                                  "an array that is neither a list's items nor a "
                                  "map's pairs");
            // ArrayOf notices a second owner only among the collections it has visited, so the
            // reference count in the graph is checked as well.
            if (o.refCount != 1)
                throw FormatError(
                    o.offset, "an array that " + std::to_string(o.refCount) + " places refer to");
        }
        return data;
    }

    const std::string& Refusal() const { return refusal; }

private:
    // Works by address, so o must be the element inside graph.objects and not a copy of it.
    size_t IndexOf(const Object& o) const { return static_cast<size_t>(&o - graph.objects.data()); }

    std::string Describe(const Object& o) const {
        switch (o.kind) {
            case Object::Kind::String:
                return "a string";
            case Object::Kind::Array:
                return "an array";
            case Object::Kind::Library:
                return "a library";
            case Object::Kind::Class:
                break;
        }
        return "a " + std::string(nrbf::TypeKindName(o.type));
    }

    std::string FieldName(const Object& o, Field f) const {
        return std::string(nrbf::TypeKindName(o.type)) + "." + std::string(kFieldNames[size_t(f)]);
    }

    // The member's value; a member listed twice is ambiguous and refused.
    const Value* Member(const Object& o, Field f) const {
        const int16_t slot = slots.Of(o.layout, f);
        if (slot == MemberSlots::kTwice)
            throw FormatError(o.offset, FieldName(o, f) + " is listed twice");
        // Null here means the member is absent. Required turns that into an error, while ReadMap
        // accepts it for an empty map.
        return slot == MemberSlots::kAbsent ? nullptr : graph.ValuesOf(o) + slot;
    }

    const Value& Required(const Object& o, Field f) const {
        const Value* v = Member(o, f);
        if (!v)
            throw FormatError(o.offset, std::string(nrbf::TypeKindName(o.type)) +
                                            " without its member '" +
                                            std::string(kFieldNames[size_t(f)]) + "'");
        return *v;
    }

    // The object a value holds; null only where allowed.
    const Object* Target(const Value& v, const Where& what, bool nullable) const {
        if (v.kind == Value::Kind::Null || v.kind == Value::Kind::NullRun) {
            if (nullable) return nullptr;
            throw FormatError(v.offset, what.Str() + " is null");
        }
        if (v.kind != Value::Kind::Object)
            throw FormatError(v.offset, what.Str() + " holds a " +
                                            std::string(PrimitiveName(v.primitive)) +
                                            " value where an object belongs");
        // v.object is a position in graph.objects and not an id from the file, so no Find is
        // needed.
        return &graph.objects[v.object];
    }

    // A null the game cannot hold, in the record the root reaches: the first one is the reason.
    void NoteNull(const Value& v, const Where& what) {
        // First means first in reading order, not lowest offset. The FormatError is never thrown;
        // it only gives the text the same form as a real error.
        if (inRecord && refusal.empty())
            refusal = FormatError(v.offset, what.Str() + " is null").what();
    }

    // The object of the type, or null (noted) where the serializer allows a null.
    const Object* ClassOrNull(const Value& v, TypeKind type, const Where& what) {
        // Only a single null is let through. A NullRun goes on to ClassOf, which throws.
        if (v.kind == Value::Kind::Null) {
            NoteNull(v, what);
            return nullptr;
        }
        return &ClassOf(v, type, what);
    }

    const Object& ClassOf(const Value& v, TypeKind type, const Where& what) const {
        const Object* o = Target(v, what, false);
        if (o->kind != Object::Kind::Class || o->type != type)
            throw FormatError(v.offset, what.Str() + " is " + Describe(*o) + ", not a " +
                                            std::string(nrbf::TypeKindName(type)));
        return *o;
    }

    std::string_view StringOf(const Value& v, const Where& what) const {
        const Object* o = Target(v, what, false);
        if (o->kind != Object::Kind::String)
            throw FormatError(v.offset, what.Str() + " is " + Describe(*o) + ", not a string");
        // A view into the graph's text, so whatever goes into the record has to be copied from it.
        return o->text;
    }

    bool Bool(const Object& o, Field name) const {
        const Value& v = Required(o, name);
        if (v.kind == Value::Kind::Primitive && v.primitive == PrimitiveType::Boolean)
            return v.bits != 0;
        // An integer of any width is taken as well, and any value but 0 is true: an Int32 of 2
        // reads as true.
        if (const auto i = Integer(v)) return *i != 0;
        throw FormatError(v.offset, FieldName(o, name) + " is not typed Boolean");
    }

    int64_t Int(const Object& o, Field name) const {
        const Value& v = Required(o, name);
        // No range is enforced here; callers that need a narrower one compare the result
        // themselves.
        if (const auto i = Integer(v)) return *i;
        throw FormatError(v.offset, FieldName(o, name) + " is not an integer");
    }

    float Single(const Object& o, Field name) const {
        const Value& v = Required(o, name);
        // Stricter than Bool and Int: nothing is converted, so even a Double or an Int32 is
        // refused.
        if (v.kind != Value::Kind::Primitive || v.primitive != PrimitiveType::Single)
            throw FormatError(
                v.kind == Value::Kind::Primitive ? o.offset : v.offset,
                FieldName(o, name) + " is typed " +
                    std::string(v.kind == Value::Kind::Primitive ? PrimitiveName(v.primitive)
                                                                 : "as an object") +
                    ", not Single (the runtime would reinterpret its bytes as a float)");
        // The low 32 bits are the float's own pattern, and memcpy copies them without breaking the
        // aliasing rules: 0x3F800000 becomes 1.0. Infinities and NaN pass through unchanged.
        const auto bits = static_cast<uint32_t>(v.bits);
        float f;
        static_assert(sizeof f == sizeof bits);
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // Called for objects outside the record. What the methods return is dropped; they are run to
    // throw on bad content and to mark the object. Their calls go only from list to item to enum,
    // from map to pair, or from record to position, so the depth stays fixed however the objects
    // refer to each other.
    void Validate(const Object& o) {
        switch (o.type) {
            case TypeKind::SaveData:
                CheckSaveData(o);
                return;
            case TypeKind::SavePosition:
                ReadPosition(o);
                return;
            case TypeKind::InventoryItemObject:
                ReadItem(o);
                return;
            case TypeKind::ItemType:
                ReadItemType(o);
                return;
            case TypeKind::List:
                ReadList(o);
                return;
            case TypeKind::Dictionary:
                // No member name is known here, so errors speak of "a map".
                ReadMap(o, "a map", scratchMap);
                return;
            case TypeKind::KeyValuePair:
                ReadPair(o);
                return;
            case TypeKind::Comparer:
                // ReadMap checks a comparer's type without marking it, so comparers are marked
                // here; they have no members to check.
                state[IndexOf(o)].validated = true;
                return;
        }
    }

    // Another record than the root: its collections are checked on their own, once each, however
    // many records share them.
    void CheckSaveData(const Object& o) {
        state[IndexOf(o)].validated = true;
        // The position is small and read in full, while the collections below are only tested for
        // their type.
        ReadPosition(
            ClassOf(Required(o, Field::positions), TypeKind::SavePosition, "SaveData.positions"));
        for (const Field flag : {Field::isMessageAudio, Field::isFirstStart,
                                 Field::IsNeedMessageGenerator, Field::IsNeedMessageDoor})
            Bool(o, flag);
        // Run's loop checks the contents. A null passes without a note, since this runs only after
        // inRecord is off.
        ClassOrNull(Required(o, Field::InventoryItems), TypeKind::List, "SaveData.InventoryItems");
        ClassOrNull(Required(o, Field::QuestItems), TypeKind::Dictionary, "SaveData.QuestItems");
        ClassOrNull(Required(o, Field::GeneratorItems), TypeKind::Dictionary,
                    "SaveData.GeneratorItems");
    }

    SaveRecord ReadSaveData(const Object& o) {
        state[IndexOf(o)].validated = true;
        SaveRecord data;
        data.positions = ReadPosition(
            ClassOf(Required(o, Field::positions), TypeKind::SavePosition, "SaveData.positions"));
        data.isMessageAudio = Bool(o, Field::isMessageAudio);
        data.isFirstStart = Bool(o, Field::isFirstStart);
        data.IsNeedMessageGenerator = Bool(o, Field::IsNeedMessageGenerator);
        data.IsNeedMessageDoor = Bool(o, Field::IsNeedMessageDoor);
        // A null list leaves the optional empty, which keeps it apart from a list that is there
        // but has no items.
        if (const Object* list = ClassOrNull(Required(o, Field::InventoryItems), TypeKind::List,
                                             "SaveData.InventoryItems"))
            data.InventoryItems = ReadList(*list);
        else
            data.InventoryItems.reset();
        // map points to an optional. ReadMap writes through **map directly, which relies on a new
        // SaveRecord already holding both maps; a null member then empties the optional.
        for (auto [member, what, map] :
             {std::tuple{Field::QuestItems, "SaveData.QuestItems", &data.QuestItems},
              std::tuple{Field::GeneratorItems, "SaveData.GeneratorItems", &data.GeneratorItems}}) {
            if (const Object* m = ClassOrNull(Required(o, member), TypeKind::Dictionary, what))
                ReadMap(*m, what, **map);
            else
                map->reset();
        }
        return data;
    }

    SavePosition ReadPosition(const Object& o) {
        state[IndexOf(o)].validated = true;
        // A braced list is evaluated from left to right, so x is checked before y and y before z.
        return {Single(o, Field::x), Single(o, Field::y), Single(o, Field::z)};
    }

    ItemType ReadItemType(const Object& o) {
        state[IndexOf(o)].validated = true;
        const int64_t v = Int(o, Field::value__);
        // value__ may be stored as a wider integer. Without this check the cast would drop the
        // upper bits and turn 4294967296 into 0.
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            throw FormatError(o.offset, "an ItemType of " + std::to_string(v) + ", beyond 32 bits");
        // The number is not compared with the known item types, so an unlisted one is passed on as
        // it is.
        return static_cast<ItemType>(static_cast<int32_t>(v));
    }

    StoredItem ReadItem(const Object& o) {
        state[IndexOf(o)].validated = true;
        StoredItem item;
        // The member itself must exist, but it may be null: the name then stays empty and is
        // noted, and reading goes on.
        const Value& name = Required(o, Field::Name);
        if (name.kind == Value::Kind::Null)
            NoteNull(name, "InventoryItemObject.Name");
        else
            item.Name.emplace(StringOf(name, "InventoryItemObject.Name"));
        const Value& type = Required(o, Field::ItemType);
        if (type.kind == Value::Kind::Primitive) {
            // An enum may also be written as its plain number.
            const auto v = Integer(type);
            // v is empty for a type that is not an integer, such as Boolean, so it has to be
            // tested before it is used.
            if (!v || *v < std::numeric_limits<int32_t>::min() ||
                *v > std::numeric_limits<int32_t>::max())
                throw FormatError(type.offset,
                                  "InventoryItemObject.ItemType is not a 32-bit integer");
            item.ItemType = static_cast<ItemType>(static_cast<int32_t>(*v));
        } else {
            item.ItemType =
                ReadItemType(ClassOf(type, TypeKind::ItemType, "InventoryItemObject.ItemType"));
        }
        return item;
    }

    // The array a list or map refers to; each may be claimed by one owner only.
    const Object& ArrayOf(const Value& v, nrbf::ElementKind element, const Where& what,
                          size_t ownerIndex) {
        const Object* a = Target(v, what, false);
        if (a->kind != Object::Kind::Array)
            throw FormatError(v.offset, what.Str() + " is " + Describe(*a) + ", not an array");
        // An array of plain objects is accepted too, because the callers check the type of each
        // element themselves.
        if (a->element != element && a->element != nrbf::ElementKind::Object)
            throw FormatError(a->offset, what.Str() + " is an array of the wrong element type");
        // The owner is stored as its index plus 1, so that 0 can mean unclaimed and object 0 can
        // still own an array. The same owner may claim again, which happens when QuestItems and
        // GeneratorItems refer to one map and it is read twice.
        uint32_t& owner = state[IndexOf(*a)].claimedBy;
        if (owner != 0 && owner != ownerIndex + 1)
            throw FormatError(a->offset, "an array that more than one collection refers to");
        owner = static_cast<uint32_t>(ownerIndex + 1);
        return *a;
    }

    std::vector<std::optional<StoredItem>> ReadList(const Object& o) {
        state[IndexOf(o)].validated = true;
        const Object& items = ArrayOf(Required(o, Field::_items), nrbf::ElementKind::Items,
                                      "List`1._items", IndexOf(o));
        const int64_t size = Int(o, Field::_size);
        // The array may be longer than the list: _size 2 with 4 slots means two items and two
        // spare slots.
        if (size < 0 || size > items.arrayLength)
            throw FormatError(o.offset, "a list with _size " + std::to_string(size) + " and " +
                                            std::to_string(items.arrayLength) + " slot(s)");
        std::vector<std::optional<StoredItem>> list;
        // Never more than the slots actually written: a run of nulls costs the file nothing.
        list.reserve(std::min<size_t>(static_cast<size_t>(size), items.valueCount));
        const Value* slots = graph.ValuesOf(items);
        // index counts slots while i counts written values; the two drift apart as soon as one
        // value stands for a run of nulls.
        int64_t index = 0;
        for (uint32_t i = 0; i < items.valueCount; ++i) {
            const Value& slot = slots[i];
            // For a run this speaks of its first slot only; the rest of the run may lie beyond
            // _size.
            const bool live = index < size;
            const Where what("item", index, "the list");
            if (slot.kind == Value::Kind::NullRun || slot.kind == Value::Kind::Null) {
                // Slots up to _size are null items; the rest is spare capacity.
                const int64_t end = index + slot.count;
                if (live) {
                    // A run gets one note, which names its first slot.
                    NoteNull(slot, what);
                    // Only the part of the run below _size is added. With _size 3 and the values
                    // "item, run of 4", the run starts at index 1 and ends at 5, so min(5, 3) - 1
                    // = 2 nulls are added and the list has 3 entries.
                    list.resize(list.size() + static_cast<size_t>(std::min(end, size) - index));
                }
                index = end;
                continue;
            }
            // Spare slots must hold items too. Their contents are not read here; Run's loop checks
            // them later.
            const Object& item = ClassOf(slot, TypeKind::InventoryItemObject, what);
            if (live) list.push_back(ReadItem(item));
            ++index;
        }
        return list;
    }

    std::pair<std::string_view, bool> ReadPair(const Object& o) {
        state[IndexOf(o)].validated = true;
        // Unlike an item's name, a key may not be null: StringOf throws.
        const std::string_view key = StringOf(Required(o, Field::key), "KeyValuePair`2.key");
        return {key, Bool(o, Field::value)};
    }

    void ReadMap(const Object& o, std::string_view what, SaveRecord::Map& map) {
        state[IndexOf(o)].validated = true;
        // Read only to make sure the member is there and is an integer; its value is not used.
        Int(o, Field::Version);
        const Value& comparer = Required(o, Field::Comparer);
        // A null comparer works too: the runtime falls back to the default one.
        if (comparer.kind != Value::Kind::Null)
            ClassOf(comparer, TypeKind::Comparer, "Dictionary`2.Comparer");
        // Checked for its range and then only for being 0 or not. It is not compared with the
        // number of pairs.
        const int64_t hashSize = Int(o, Field::HashSize);
        if (hashSize < 0 || hashSize > std::numeric_limits<int32_t>::max())
            throw FormatError(o.offset,
                              std::string(what) + " has HashSize " + std::to_string(hashSize));
        // Must come before the early return below, so that scratchMap never shows entries of a map
        // read earlier.
        map.clear();
        // Looked up with Member and not Required, because a map with HashSize 0 may leave it out
        // and is then empty. A member that is present but null still throws in ArrayOf.
        const Value* pairsValue = Member(o, Field::KeyValuePairs);
        if (!pairsValue) {
            if (hashSize != 0)
                throw FormatError(o.offset,
                                  std::string(what) + " without its member 'KeyValuePairs'");
            return;
        }
        const Object& pairs = ArrayOf(*pairsValue, nrbf::ElementKind::Pairs,
                                      "Dictionary`2.KeyValuePairs", IndexOf(o));
        // Tested before anything is reserved or read: 4096 entries pass and 4097 do not.
        if (pairs.arrayLength > int32_t(kMaxMapEntries))
            throw FormatError(pairs.offset, std::string(what) + " has " +
                                                std::to_string(pairs.arrayLength) +
                                                " entries, more than a save can hold");
        // The reverse is accepted: a HashSize above 0 with an array of no pairs gives an empty
        // map.
        if (hashSize == 0 && pairs.arrayLength > 0)
            throw FormatError(o.offset, std::string(what) + " has HashSize 0 but " +
                                            std::to_string(pairs.arrayLength) +
                                            " pair(s): the runtime would drop them without a word");
        const Value* entries = graph.ValuesOf(pairs);
        map.reserve(pairs.valueCount);
        for (uint32_t i = 0; i < pairs.valueCount; ++i) {
            // A null entry, single or in a run, throws in ClassOf. Each value read therefore
            // stands for one slot, and i is the true entry number.
            const auto [key, value] =
                ReadPair(ClassOf(entries[i], TypeKind::KeyValuePair, Where("entry", i, what)));
            // A repeated key ends the read, so neither of its two values wins silently.
            if (!map.Add(std::string(key), value))
                throw FormatError(entries[i].offset, std::string(what) + " holds the key '" +
                                                         std::string(key) + "' twice");
        }
    }

    // Held by reference, so the graph must outlive the reader.
    const Graph& graph;
    // Built from graph, which is declared before it and so is initialised first.
    const MemberSlots slots;
    struct ObjectState {
        // Set when reading of the object starts, before its checks. That is enough, since a failed
        // check throws and ends the whole read.
        bool validated = false;
        uint32_t claimedBy = 0;  // arrays: 1 + the index of the collection holding it
    };
    // One entry for each object, at the same index as in graph.objects.
    std::vector<ObjectState> state;
    SaveRecord::Map scratchMap;  // maps the record does not reach are read into this
    bool inRecord = true;        // reading what the root reaches
    std::string refusal;
};

}  // namespace

SaveRecordReadResult SaveFileReader::ReadRecord(std::span<const uint8_t> bytes) {
    SaveRecordReadResult result;
    try {
        const Graph graph = nrbf::Parse(bytes.data(), bytes.size());
        GraphReader reader(graph);
        // Assigned only when the whole graph has passed. If Run throws, the record stays unset and
        // the error alone is filled in. The record owns its strings, so it can outlive the graph.
        result.record = reader.Run();
        result.refusal = reader.Refusal();
        result.trailingBytes = graph.trailingBytes;
    } catch (const FormatError& e) {
        result.error = e.what();
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler has to come before the general
        // one.
        result.error = "not enough memory to read the file";
    } catch (const std::exception& e) {
        result.error = std::string("cannot read the file: ") + e.what();
    }
    return result;
}

SaveReadResult SaveFileReader::Read(std::span<const uint8_t> bytes) {
    SaveRecordReadResult read = ReadRecord(bytes);
    SaveReadResult result;
    result.trailingBytes = read.trailingBytes;
    // The order matters: only a record that was read and has no refusal reaches ToSaveData, so no
    // null the reader noted can arrive there.
    if (!read)
        result.error = std::move(read.error);
    else if (!read.refusal.empty())
        result.error = std::move(read.refusal);
    else
        result.data = std::move(*read.record).ToSaveData();
    return result;
}
