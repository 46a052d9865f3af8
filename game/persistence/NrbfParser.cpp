#include <cstdio>
#include <cstring>
#include <optional>

#include "game/persistence/NrbfGraph.h"
#include "game/persistence/NrbfTypeNames.h"

namespace nrbf {

namespace {

std::string AtOffset(size_t offset, const std::string& what) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "at offset 0x%04zx: ", offset);
    return prefix + what;
}

}  // namespace

FormatError::FormatError(size_t offset, const std::string& what)
    : std::runtime_error(AtOffset(offset, what)), offset(offset) {}

std::string_view TypeKindName(TypeKind kind) {
    switch (kind) {
        case TypeKind::SaveData:
            return "SaveData";
        case TypeKind::SavePosition:
            return "SavePosition";
        case TypeKind::InventoryItemObject:
            return "InventoryItemObject";
        case TypeKind::ItemType:
            return "ItemType";
        case TypeKind::List:
            return "List`1";
        case TypeKind::Dictionary:
            return "Dictionary`2";
        case TypeKind::Comparer:
            return "GenericEqualityComparer`1";
        case TypeKind::KeyValuePair:
            return "KeyValuePair`2";
    }
    return "?";
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // Names and keys are mostly ASCII: skip such runs eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const auto c = static_cast<uint8_t>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

namespace {

// Limits no save comes near; they keep a hostile file from costing much.
constexpr int32_t kMaxArrayLength = 1 << 20;
constexpr int32_t kMaxMembers = 4096;
constexpr int kMaxDepth = 64;

// A bounds-checked cursor over the file's bytes.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}

    size_t Offset() const { return pos; }
    size_t Left() const { return size - pos; }

    [[noreturn]] void Fail(const std::string& what) const { throw FormatError(pos, what); }
    [[noreturn]] void FailAt(size_t offset, const std::string& what) const {
        throw FormatError(offset, what);
    }

    void Need(size_t n) const {
        if (Left() < n)
            Fail("the file ends in the middle of a record (" + std::to_string(n - Left()) +
                 " more byte(s) needed)");
    }
    uint8_t U8() {
        Need(1);
        return data[pos++];
    }
    uint64_t Bits(size_t n) {
        Need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t{data[pos + i]} << (8 * i);
        pos += n;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Bits(4))); }

    // A length-prefixed UTF-8 string, checked to be valid UTF-8.
    std::string_view String() {
        const size_t start = pos;
        uint64_t length = 0;
        for (int i = 0;; ++i) {
            if (i == 5) FailAt(start, "a string length prefix longer than 5 bytes");
            const uint8_t b = U8();
            length |= uint64_t{b & 0x7fu} << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (length > 0x7fffffff) FailAt(start, "a string length of " + std::to_string(length));
        if (length > Left())
            FailAt(start, "a string of " + std::to_string(length) + " bytes, but only " +
                              std::to_string(Left()) + " byte(s) are left in the file");
        const auto* p = reinterpret_cast<const char*>(data + pos);
        std::string_view s(p, static_cast<size_t>(length));
        if (!IsValidUtf8(s)) FailAt(start, "a string that is not valid UTF-8");
        pos += s.size();
        return s;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Bytes of a primitive value, or 0 for the ones a save never holds.
size_t PrimitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

class Parser {
public:
    Parser(const uint8_t* data, size_t size) : in(data, size) {
        scratch.resize(kMaxDepth + 2);
        // A save has about one object per 50 bytes and one value per 40.
        graph.objects.reserve(size / 48 + 8);
        graph.values.reserve(size / 40 + 8);
        graph.byId.reserve(size / 48 + 8);
    }

    Graph Run() {
        ReadHeader();
        while (true) {
            const size_t start = in.Offset();
            const uint8_t t = in.U8();
            if (t == uint8_t(RecordType::MessageEnd)) {
                graph.endOffset = start;
                break;
            }
            ReadTopLevel(t, start);
        }
        graph.trailingBytes = in.Left();
        ResolveReferences();
        return std::move(graph);
    }

private:
    void ReadHeader() {
        if (in.Left() == 0) in.Fail("the file is empty");
        const uint8_t t = in.U8();
        if (t != uint8_t(RecordType::SerializedStreamHeader))
            in.FailAt(0, "the first record must be a SerializedStreamHeader (type 0), found " +
                             std::to_string(t));
        graph.rootId = in.I32();
        in.I32();  // header id: unused
        const size_t at = in.Offset();
        const int32_t major = in.I32();
        in.I32();  // minor version: unused
        if (major != 1)
            in.FailAt(at, "MajorVersion " + std::to_string(major) +
                              " (only version 1 of the format exists)");
    }

    void ReadTopLevel(uint8_t t, size_t start) {
        switch (static_cast<RecordType>(t)) {
            case RecordType::BinaryLibrary:
                return ReadLibrary(start);
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                ReadClass(t, start, 0);
                return;
            case RecordType::BinaryObjectString:
                ReadString(start);
                return;
            case RecordType::BinaryArray:
            case RecordType::ArraySingleObject:
                ReadArray(t, start, 0);
                return;
            default:
                break;
        }
        if (t == uint8_t(RecordType::SerializedStreamHeader))
            in.FailAt(start, "a second SerializedStreamHeader");
        Unexpected(t, start, "between objects");
    }

    [[noreturn]] void Unexpected(uint8_t t, size_t start, const char* where) {
        static constexpr const char* kNames[] = {"SerializedStreamHeader",
                                                 "ClassWithId",
                                                 "SystemClassWithMembers",
                                                 "ClassWithMembers",
                                                 "SystemClassWithMembersAndTypes",
                                                 "ClassWithMembersAndTypes",
                                                 "BinaryObjectString",
                                                 "BinaryArray",
                                                 "MemberPrimitiveTyped",
                                                 "MemberReference",
                                                 "ObjectNull",
                                                 "MessageEnd",
                                                 "BinaryLibrary",
                                                 "ObjectNullMultiple256",
                                                 "ObjectNullMultiple",
                                                 "ArraySinglePrimitive",
                                                 "ArraySingleObject",
                                                 "ArraySingleString"};
        if (t < std::size(kNames))
            in.FailAt(start, std::string("a ") + kNames[t] + " record " + where);
        in.FailAt(start, "unknown record type " + std::to_string(t));
    }

    void Register(int32_t id, size_t start, Object object) {
        if (id == 0) in.FailAt(start, "object id 0 (ids must not be 0)");
        // The runtime files a value type's -N under N, so both signs share one slot.
        const int32_t other = id == INT32_MIN ? id : -id;
        if (graph.byId.count(id) || graph.byId.count(other))
            in.FailAt(start, "id " + std::to_string(id) + " defined twice");
        object.id = id;
        object.offset = static_cast<uint32_t>(start);
        graph.byId.emplace(id, static_cast<uint32_t>(graph.objects.size()));
        graph.objects.push_back(object);
    }

    void ReadLibrary(size_t start) {
        const int32_t id = in.I32();
        Object lib;
        lib.kind = Object::Kind::Library;
        lib.text = in.String();
        Register(id, start, lib);
    }

    int32_t ReadString(size_t start) {
        const int32_t id = in.I32();
        Object s;
        s.kind = Object::Kind::String;
        s.text = in.String();
        Register(id, start, s);
        return id;
    }

    // A library id that a BinaryLibrary record has already defined; returns its name.
    std::string_view LibraryName(int32_t id, size_t at) {
        const Object* lib = graph.Find(id);
        if (!lib || lib->kind != Object::Kind::Library)
            in.FailAt(at, "library id " + std::to_string(id) +
                              " used before any BinaryLibrary record defines it");
        return lib->text;
    }

    TypeKind ClassType(std::string_view name, bool inLibrary, std::string_view library, size_t at) {
        const auto kind = inLibrary ? GameType(name) : SystemType(name);
        if (!kind)
            in.FailAt(at, "the type '" + std::string(name) + "' has no place in a save file");
        if (inLibrary && SimpleLibraryName(library) == "mscorlib")
            in.FailAt(at,
                      "the game type '" + std::string(name) + "' is said to come from mscorlib");
        return *kind;
    }

    // Member type information; names must be types of the save's graph.
    void ReadMemberTypes(Layout& layout, size_t count) {
        layout.types.resize(count);
        layout.primitives.assign(count, PrimitiveType{});
        for (size_t i = 0; i < count; ++i) {
            const size_t at = in.Offset();
            const uint8_t bt = in.U8();
            if (bt > uint8_t(BinaryType::PrimitiveArray))
                in.FailAt(at, "unknown member type code " + std::to_string(bt));
            layout.types[i] = static_cast<BinaryType>(bt);
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t at = in.Offset();
            switch (layout.types[i]) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray:
                    layout.primitives[i] = ReadPrimitiveType();
                    break;
                case BinaryType::SystemClass:
                    CheckMemberTypeName(in.String(), at);
                    break;
                case BinaryType::Class: {
                    const std::string_view name = in.String();
                    LibraryName(in.I32(), at);
                    CheckMemberTypeName(name, at);
                    break;
                }
                default:
                    break;
            }
        }
    }

    void CheckMemberTypeName(std::string_view name, size_t at) {
        if (!IsGraphTypeName(name))
            in.FailAt(at, "a member typed '" + std::string(name) +
                              "', a type that has no place in a save file");
    }

    PrimitiveType ReadPrimitiveType() {
        const size_t at = in.Offset();
        const auto t = static_cast<PrimitiveType>(in.U8());
        if (PrimitiveSize(t) == 0)
            in.FailAt(at, "primitive type code " + std::to_string(uint8_t(t)) +
                              ", which a save file never holds");
        return t;
    }

    int32_t ReadClass(uint8_t t, size_t start, int depth) {
        if (depth > kMaxDepth) in.FailAt(start, "records nested more than 64 deep");
        const auto type = static_cast<RecordType>(t);
        const int32_t id = in.I32();
        uint32_t layoutIndex;
        if (type == RecordType::ClassWithId) {
            const int32_t metadataId = in.I32();
            const auto it = layoutById.find(metadataId);
            if (it == layoutById.end())
                in.FailAt(start, "ClassWithId refers to metadata id " + std::to_string(metadataId) +
                                     " not seen before");
            layoutIndex = it->second;
        } else {
            layoutIndex = ReadLayout(type, start);
            layoutById.emplace(id, layoutIndex);
        }
        Object o;
        o.kind = Object::Kind::Class;
        o.type = graph.layouts[layoutIndex].type;
        o.layout = layoutIndex;

        const size_t memberCount = graph.layouts[layoutIndex].members.size();
        for (size_t i = 0; i < memberCount; ++i) {
            // The layout vector may grow while nested records are read: index it afresh.
            const Layout& layout = graph.layouts[layoutIndex];
            const BinaryType bt = layout.types[i];
            const PrimitiveType pt = layout.primitives[i];
            Value v = bt == BinaryType::Primitive ? ReadPrimitive(pt) : ReadValueRecord(depth);
            Scratch(depth).push_back(v);
        }
        o.firstValue = static_cast<uint32_t>(graph.values.size());
        o.valueCount = static_cast<uint32_t>(memberCount);
        std::vector<Value>& done = Scratch(depth);
        graph.values.insert(graph.values.end(), done.end() - memberCount, done.end());
        done.resize(done.size() - memberCount);
        Register(id, start, o);
        return id;
    }

    uint32_t ReadLayout(RecordType type, size_t start) {
        Layout layout;
        layout.name = in.String();
        const int32_t count = in.I32();
        if (count < 0 || count > kMaxMembers || static_cast<size_t>(count) > in.Left())
            in.FailAt(start, "member count " + std::to_string(count));
        layout.members.resize(count);
        for (auto& m : layout.members) m = in.String();
        const bool typed = type == RecordType::ClassWithMembersAndTypes ||
                           type == RecordType::SystemClassWithMembersAndTypes;
        const bool inLibrary =
            type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers;
        if (typed) ReadMemberTypes(layout, count);
        std::string_view library;
        if (inLibrary) {
            const size_t at = in.Offset();
            library = LibraryName(in.I32(), at);
        }
        layout.type = ClassType(layout.name, inLibrary, library, start);
        if (!typed) InferMemberTypes(layout, start);
        graph.layouts.push_back(std::move(layout));
        return static_cast<uint32_t>(graph.layouts.size() - 1);
    }

    // Records without member types: the runtime takes them from its own type definitions,
    // which are known here too. The map refuses this form (it serialises itself).
    void InferMemberTypes(Layout& layout, size_t start) {
        if (layout.type == TypeKind::Dictionary)
            in.FailAt(start, "a map record without member types");
        layout.types.resize(layout.members.size());
        layout.primitives.assign(layout.members.size(), PrimitiveType{});
        for (size_t i = 0; i < layout.members.size(); ++i) {
            const auto known = KnownMemberType(layout.type, layout.members[i]);
            if (!known)
                in.FailAt(start, "a " + std::string(TypeKindName(layout.type)) +
                                     " record without member types has an unknown member '" +
                                     std::string(layout.members[i]) + "'");
            layout.types[i] = known->binary;
            layout.primitives[i] = known->primitive;
        }
    }

    Value ReadPrimitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.offset = static_cast<uint32_t>(in.Offset());
        v.primitive = t;
        v.bits = in.Bits(PrimitiveSize(t));
        return v;
    }

    // A member value or array element that is a record of its own.
    Value ReadValueRecord(int depth, bool inArray = false) {
        size_t start = in.Offset();
        uint8_t t = in.U8();
        // A library may be declared right before the first record that needs it.
        while (t == uint8_t(RecordType::BinaryLibrary)) {
            ReadLibrary(start);
            start = in.Offset();
            t = in.U8();
        }
        Value v;
        v.offset = static_cast<uint32_t>(start);
        switch (static_cast<RecordType>(t)) {
            case RecordType::ObjectNull:
                return v;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                if (!inArray) break;
                const int64_t n =
                    t == uint8_t(RecordType::ObjectNullMultiple256) ? in.U8() : in.I32();
                if (n < 1) in.FailAt(start, "a run of " + std::to_string(n) + " nulls");
                v.kind = Value::Kind::NullRun;
                v.count = static_cast<uint32_t>(n);
                return v;
            }
            case RecordType::MemberReference: {
                v.kind = Value::Kind::Object;
                v.id = in.I32();
                if (v.id == 0) in.FailAt(start, "a reference to id 0");
                return v;
            }
            case RecordType::MemberPrimitiveTyped: {
                const PrimitiveType pt = ReadPrimitiveType();
                Value p = ReadPrimitive(pt);
                p.offset = static_cast<uint32_t>(start);
                return p;
            }
            case RecordType::BinaryObjectString:
                v.kind = Value::Kind::Object;
                v.inlined = true;
                v.id = ReadString(start);
                return v;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                v.kind = Value::Kind::Object;
                v.inlined = true;
                v.id = ReadClass(t, start, depth + 1);
                return v;
            case RecordType::BinaryArray:
            case RecordType::ArraySingleObject:
                v.kind = Value::Kind::Object;
                v.inlined = true;
                v.id = ReadArray(t, start, depth + 1);
                return v;
            default:
                break;
        }
        Unexpected(t, start, inArray ? "as an array element" : "as a member value");
    }

    int32_t ReadArray(uint8_t t, size_t start, int depth) {
        if (depth > kMaxDepth) in.FailAt(start, "records nested more than 64 deep");
        const int32_t id = in.I32();
        Object a;
        a.kind = Object::Kind::Array;
        if (t == uint8_t(RecordType::ArraySingleObject)) {
            a.arrayLength = in.I32();
            a.element = ElementKind::Object;
        } else {
            const size_t at = in.Offset();
            const uint8_t arrayType = in.U8();
            const int32_t rank = in.I32();
            if (arrayType != 0 || rank != 1)
                in.FailAt(at, "an array that is not single-dimensional (kind " +
                                  std::to_string(arrayType) + ", rank " + std::to_string(rank) +
                                  ")");
            a.arrayLength = in.I32();
            a.element = ReadElementType();
        }
        if (a.arrayLength < 0 || a.arrayLength > kMaxArrayLength)
            in.FailAt(start, "an array length of " + std::to_string(a.arrayLength));

        const size_t base = Scratch(depth).size();
        int64_t filled = 0;
        while (filled < a.arrayLength) {
            Value v = ReadValueRecord(depth, true);
            if (v.kind == Value::Kind::NullRun && filled + v.count > a.arrayLength)
                in.FailAt(v.offset, "a run of " + std::to_string(v.count) +
                                        " nulls past the end of an array of " +
                                        std::to_string(a.arrayLength));
            filled += v.kind == Value::Kind::NullRun ? v.count : 1;
            Scratch(depth).push_back(v);
        }
        std::vector<Value>& done = Scratch(depth);
        a.firstValue = static_cast<uint32_t>(graph.values.size());
        a.valueCount = static_cast<uint32_t>(done.size() - base);
        graph.values.insert(graph.values.end(), done.begin() + base, done.end());
        done.resize(base);
        Register(id, start, a);
        return id;
    }

    ElementKind ReadElementType() {
        const size_t at = in.Offset();
        const auto bt = static_cast<BinaryType>(in.U8());
        switch (bt) {
            case BinaryType::Object:
                return ElementKind::Object;
            case BinaryType::Class: {
                const std::string_view name = in.String();
                LibraryName(in.I32(), at);
                if (name == kInventoryItemObject) return ElementKind::Items;
                in.FailAt(at, "an array of '" + std::string(name) + "'");
            }
            case BinaryType::SystemClass: {
                const std::string_view name = in.String();
                if (SystemType(name) == TypeKind::KeyValuePair) return ElementKind::Pairs;
                in.FailAt(at, "an array of '" + std::string(name) + "'");
            }
            default:
                break;
        }
        in.FailAt(at, "an array of element type code " + std::to_string(uint8_t(bt)) +
                          " (a save holds arrays of items and of map entries only)");
    }

    // Each nesting level gathers its values here before they move to the graph in one piece.
    std::vector<Value>& Scratch(int depth) { return scratch[depth]; }

    // Every reference must name an object the file defines (not a library); also counts the
    // places that hold each object.
    void ResolveReferences() {
        for (const Value& v : graph.values) {
            if (v.kind != Value::Kind::Object) continue;
            const auto it = graph.byId.find(v.id);
            if (it == graph.byId.end())
                in.FailAt(v.offset,
                          "reference to id " + std::to_string(v.id) + ", which no record defines");
            Object& target = graph.objects[it->second];
            if (target.kind == Object::Kind::Library)
                in.FailAt(v.offset,
                          "reference to id " + std::to_string(v.id) + ", which is a library");
            ++target.refCount;
        }
    }

    Input in;
    Graph graph;
    std::unordered_map<int32_t, uint32_t> layoutById;
    std::vector<std::vector<Value>> scratch;
};

}  // namespace

Graph Parse(const uint8_t* data, size_t size) {
    return Parser(data, size).Run();
}

}  // namespace nrbf
