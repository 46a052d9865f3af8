/*
 * Turns the bytes of a save into a Graph in one forward pass and throws FormatError at the first
 * thing it cannot accept. Input does the bounds-checked reads; Parser takes one record at a time
 * and recurses where a record sits inside a class or an array, getting back an id that goes into
 * the holder's Value. Libraries and class layouts must come before the records that use them,
 * whereas object references may point forward, so ids become object indices only after MessageEnd.
 * Names and texts stay views into the caller's buffer.
 */
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "game/persistence/NrbfGraph.h"
#include "game/persistence/NrbfTypeNames.h"

namespace nrbf {

namespace {

// The prefix needs at most 31 characters with a 64-bit offset, so 48 never cuts it. Offset 10
// gives "at offset 0x000a: ".
std::string AtOffset(size_t offset, const std::string& what) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "at offset 0x%04zx: ", offset);
    return prefix + what;
}

}  // namespace

// The offset goes into the message as text and into the field as a number, so a catcher need not
// parse the message. In the initialisers the inner name is the parameter, not the field.
FormatError::FormatError(size_t offset, const std::string& what)
    : std::runtime_error(AtOffset(offset, what)), offset(offset) {}

// There is no default case, so a compiler that checks switches can point out a kind added without
// a name; the "?" at the end is reached only by a value outside the enum.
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

namespace {

// True when no byte has its high bit set: 32 bytes at a time, then 8, then the last 8 (which
// may overlap what was seen).
bool IsAscii(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    // Gathers the bits of all words and is tested once at the end, which keeps the loops free of a
    // branch per word.
    uint64_t high = 0;
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) high |= static_cast<uint8_t>(p[i]);
        return (high & 0x80) == 0;
    }
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, 32);
        high |= w[0] | w[1] | w[2] | w[3];
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        high |= w;
    }
    // Reading back from the end is possible because n is at least 8 here. With n = 45 the loops
    // cover bytes 0 to 39 and this word covers 37 to 44, so no byte-wise tail is needed.
    uint64_t last;
    std::memcpy(&last, p + n - 8, 8);
    return ((high | last) & 0x8080808080808080ull) == 0;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
    // Type names, member names and most keys are ASCII.
    if (IsAscii(s)) return true;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // Skip ASCII runs eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            // A non-ASCII byte lies somewhere in this word; the code below steps over any ASCII
            // bytes before it one at a time, then decodes it.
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
        // The lead byte gives the length and the top bits of the code point. 0xc0 and 0xc1 are
        // left out because they could only start overlong forms of ASCII; they end in the refusal
        // below, as do stray continuation bytes and leads from 0xf5 up.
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
        // Must come before the continuation bytes are read, or a sequence cut by the end of the
        // string would be read past it.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Catches what the lead byte alone cannot show: e0 80 80 decodes to 0, an overlong form;
        // ed a0 80 to 0xd800, a surrogate; f4 90 80 80 to 0x110000, past the last code point.
        // Two-byte forms need no length test, as their leads start at 0xc2.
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
// Bounds the member list of one layout; ReadLayout also holds the count against the bytes left.
constexpr int32_t kMaxMembers = 4096;
// Bounds the recursion through ReadClass, ReadArray and ReadValueRecord, and so the stack. A
// top-level record has depth 0 and depth 64 is still accepted. The messages spell the number out,
// so they must change with it.
constexpr int kMaxDepth = 64;

// A bounds-checked cursor over the file's bytes.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}

    size_t Offset() const { return pos; }
    // Cannot wrap, because pos never passes size: each read checks the bytes left before it moves
    // the cursor.
    size_t Left() const { return size - pos; }

    // Reports the current position. Code that has already read past the bad field uses FailAt with
    // an offset it saved beforehand.
    [[noreturn]] void Fail(const std::string& what) const { throw FormatError(pos, what); }
    [[noreturn]] void FailAt(size_t offset, const std::string& what) const {
        throw FormatError(offset, what);
    }

    // Compares with the bytes left instead of computing pos + n, so a large n cannot overflow the
    // sum.
    void Need(size_t n) const {
        if (Left() < n)
            Fail("the file ends in the middle of a record (" + std::to_string(n - Left()) +
                 " more byte(s) needed)");
    }
    uint8_t U8() {
        Need(1);
        return data[pos++];
    }
    // Reads n little-endian bytes, at most 8, into the low end of the result and leaves the rest
    // zero. Bytes 2a 01 give 0x12a. There is no sign extension: a one-byte ff gives 0xff, and
    // whoever uses the bits must narrow them to the signed type.
    uint64_t Bits(size_t n) {
        Need(n);
        uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&v, data + pos, n);
        else
            for (size_t i = 0; i < n; ++i) v |= uint64_t{data[pos + i]} << (8 * i);
        pos += n;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Bits(4))); }

    // A length-prefixed UTF-8 string, checked to be valid UTF-8.
    std::string_view String() {
        // Saved so that the error points at the length prefix, where the string begins in the
        // file, not past its end.
        const size_t start = pos;
        const std::string_view s = Unchecked();
        if (!IsValidUtf8(s)) FailAt(start, "a string that is not valid UTF-8");
        return s;
    }

private:
    std::string_view Unchecked() {
        const size_t start = pos;
        uint64_t length = 0;
        // At the end of the file this test fails too, and the long path then reports the missing
        // byte through U8.
        if (pos < size && data[pos] < 0x80) {
            length = data[pos++];  // a one-byte prefix: every name but the long type names
        } else {
            ReadLongLength(start, length);
        }
        // Checked in 64 bits before the view is formed, so the view never reaches past the buffer.
        if (length > Left())
            FailAt(start, "a string of " + std::to_string(length) + " bytes, but only " +
                              std::to_string(Left()) + " byte(s) are left in the file");
        const auto* p = reinterpret_cast<const char*>(data + pos);
        std::string_view s(p, static_cast<size_t>(length));
        pos += s.size();
        return s;
    }

    // Each byte adds seven bits, lowest group first, and a set high bit means another follows: ac
    // 02 is 0x2c + (2 << 7) = 300. Five bytes can carry 35 bits, which is why the sum is 64-bit
    // and the limit is tested after the loop. The test for i == 5 comes before the read, so a
    // sixth byte is never consumed.
    void ReadLongLength(size_t start, uint64_t& length) {
        for (int i = 0;; ++i) {
            if (i == 5) FailAt(start, "a string length prefix longer than 5 bytes");
            const uint8_t b = U8();
            length |= uint64_t{b & 0x7fu} << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (length > 0x7fffffff) FailAt(start, "a string length of " + std::to_string(length));
    }

    // Borrowed from the caller and never copied; the string views handed out point into it.
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Bytes of a primitive value, or 0 for the ones a save never holds.
size_t PrimitiveSize(PrimitiveType t) {
    // The sizes are widths in the file. A type code read from the file passes through
    // ReadPrimitiveType, which turns the 0 into an error.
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

// Ids up to this many times the file's size in bytes go to plain tables: writers number
// objects from 1, about one id per 50 bytes.
constexpr size_t kDenseIdsPerByte = 8;
constexpr size_t kMaxDenseIds = 1 << 16;

// Gives the id magnitude below which an IdTable uses its plain table. A 6400-byte file gets 6400 /
// 8 + 64 = 864; from 523776 bytes on, the cap of 65536 holds. Larger ids still work, through the
// hash map.
size_t DenseIds(size_t size) {
    return std::min(size / kDenseIdsPerByte + 64, kMaxDenseIds);
}

// Serves for one run, as Run moves the graph out. In the functions that take both a record's type
// and its start, or only its start, the type byte is already consumed and start is its offset,
// which error messages and Object::offset use.
class Parser {
public:
    Parser(const uint8_t* data, size_t size) : in(data, size), layoutById(DenseIds(size)) {
        // A default-made table has a limit of 0 and would send every id to the hash map, so it is
        // replaced before the first record is read.
        graph.byId = IdTable(DenseIds(size));
        // A save has about one object per 50 bytes, one value per 40 and one layout (of a
        // few members) per 400.
        graph.objects.reserve(size / 48 + 8);
        graph.values.reserve(size / 40 + 8);
        graph.layouts.reserve(size / 400 + 8);
        graph.members.reserve(size / 100 + 16);
        scratch.reserve(64);
    }

    // Only MessageEnd leaves the loop; a file that stops without one fails when the next type byte
    // is read. Bytes after it are counted, not refused, so the caller can decide about them.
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
        // Has to wait for the last record, since a reference may name an object defined later in
        // the file.
        ResolveReferences();
        // The move is explicit because graph is a member, which a plain return would copy.
        return std::move(graph);
    }

private:
    void ReadHeader() {
        if (in.Left() == 0) in.Fail("the file is empty");
        const uint8_t t = in.U8();
        if (t != uint8_t(RecordType::SerializedStreamHeader))
            in.FailAt(0, "the first record must be a SerializedStreamHeader (type 0), found " +
                             std::to_string(t));
        // Kept as read. The parser does not look the root up, so Find(rootId) can give null.
        graph.rootId = in.I32();
        in.I32();  // header id: unused
        // Taken before the read so that the error names the version field, at byte 9: one type
        // byte and two 4-byte ids come before it.
        const size_t at = in.Offset();
        const int32_t major = in.I32();
        in.I32();  // minor version: unused
        if (major != 1)
            in.FailAt(at, "MajorVersion " + std::to_string(major) +
                              " (only version 1 of the format exists)");
    }

    // Accepts the records that define something under an id. References, nulls and bare primitives
    // only make sense inside a holder, so at this level they end in Unexpected.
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
        // Indexed by the record type byte, so the order of the names matters: 9 gives "a
        // MemberReference record between objects". Bytes from 18 up have no name and are reported
        // by number.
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

    // Files a new object under its id; the caller fills in the rest in place (built in place,
    // not copied in, as these are the hottest stores of a read).
    Object& Register(int32_t id, size_t start, Object::Kind kind) {
        if (id == 0) in.FailAt(start, "object id 0 (ids must not be 0)");
        // The runtime files a value type's -N under N, so both signs share one slot.
        if (graph.byId.Taken(id)) in.FailAt(start, "id " + std::to_string(id) + " defined twice");
        // The index is the size before the append, so this must stay ahead of emplace_back.
        graph.byId.Set(id, static_cast<uint32_t>(graph.objects.size()));
        // The reference lasts only until the next Register, which may move the vector. ReadClass
        // and ReadArray therefore register after reading their contents, and nested objects come
        // before their holder in Graph::objects.
        Object& o = graph.objects.emplace_back();
        o.kind = kind;
        o.id = id;
        o.offset = static_cast<uint32_t>(start);
        return o;
    }

    void ReadLibrary(size_t start) {
        const int32_t id = in.I32();
        const std::string_view name = in.String();
        // Libraries share one id space with objects, so an id used for both is refused as a
        // duplicate.
        Register(id, start, Object::Kind::Library).text = name;
    }

    int32_t ReadString(size_t start) {
        const int32_t id = in.I32();
        const std::string_view text = in.String();
        Register(id, start, Object::Kind::String).text = text;
        return id;
    }

    // A library id that a BinaryLibrary record has already defined; returns its name.
    std::string_view LibraryName(int32_t id, size_t at) {
        // An id that belongs to a string, class or array is refused just like an unknown one.
        // Callers that need only this check drop the name.
        const Object* lib = graph.Find(id);
        if (!lib || lib->kind != Object::Kind::Library)
            in.FailAt(at, "library id " + std::to_string(id) +
                              " used before any BinaryLibrary record defines it");
        return lib->text;
    }

    TypeKind ClassType(std::string_view name, bool inLibrary, std::string_view library, size_t at) {
        // The record form picks the list of names to search, so a game type in a system record, or
        // the reverse, is refused. The lookup sees only the type's name, hence the separate test
        // of the library below.
        const auto kind = inLibrary ? GameType(name) : SystemType(name);
        if (!kind)
            in.FailAt(at, "the type '" + std::string(name) + "' has no place in a save file");
        if (inLibrary && SimpleLibraryName(library) == "mscorlib")
            in.FailAt(at,
                      "the game type '" + std::string(name) + "' is said to come from mscorlib");
        return *kind;
    }

    // Member type information; names must be types of the save's graph.
    void ReadMemberTypes(Member* members, size_t count) {
        // Two passes, because the file stores the type codes of all members first and then the
        // extra details, in member order, for the members that have any. For an Int32, a string
        // and a class that is three codes, then one primitive code, then a type name and library
        // id.
        for (size_t i = 0; i < count; ++i) {
            const size_t at = in.Offset();
            const uint8_t bt = in.U8();
            // Tested before the cast, so the second pass meets only known codes.
            if (bt > uint8_t(BinaryType::PrimitiveArray))
                in.FailAt(at, "unknown member type code " + std::to_string(bt));
            members[i].type = static_cast<BinaryType>(bt);
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t at = in.Offset();
            switch (members[i].type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray:
                    members[i].primitive = ReadPrimitiveType();
                    break;
                case BinaryType::SystemClass:
                    CheckMemberTypeName(in.String(), at);
                    break;
                case BinaryType::Class: {
                    const std::string_view name = in.String();
                    // Called for its check; it also moves the cursor past the library id, which
                    // follows the name in the file.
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
        // The declared name is checked and then dropped: Member keeps only the binary type and the
        // primitive.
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
        // This short form brings no member list and borrows the layout of an earlier object, found
        // by exactly the id given.
        if (type == RecordType::ClassWithId) {
            const int32_t metadataId = in.I32();
            layoutIndex = layoutById.Get(metadataId);
            if (layoutIndex == IdTable::kNone)
                in.FailAt(start, "ClassWithId refers to metadata id " + std::to_string(metadataId) +
                                     " not seen before");
        } else {
            // Filed before the members are read, so an object nested inside the first of its class
            // can already refer to this layout with ClassWithId.
            layoutIndex = ReadLayout(type, start);
            // The first layout filed under an id stays (a duplicate id is refused later).
            if (layoutById.Get(id) == IdTable::kNone) layoutById.Set(id, layoutIndex);
        }
        // The members' values go straight to the graph, in slots taken before nested records
        // add theirs; each slot costs the file at least a byte.
        const size_t memberCount = graph.layouts[layoutIndex].memberCount;
        // Kept as numbers, not as a reference to the layout, because nested records may add
        // layouts and move the vector.
        const size_t firstMember = graph.layouts[layoutIndex].firstMember;
        const size_t first = graph.values.size();
        // Keeps one object's values contiguous: a class of three members starting at 10 holds 10
        // to 12, and a class nested in it starts at 13.
        graph.values.resize(first + memberCount);
        for (size_t i = 0; i < memberCount; ++i) {
            // Fetched anew on each turn, as a nested layout may grow Graph::members; it is not
            // used after the nested read.
            const Member& member = graph.members[firstMember + i];
            if (member.type == BinaryType::Primitive) {
                // A primitive member's bytes stand bare in the file with no record type before
                // them; other members are records of their own.
                ReadPrimitive(member.primitive, graph.values[first + i]);
                continue;
            }
            ReadValueRecord(depth, graph.values, first + i, false);
        }
        // Comes after the members, so a member may refer back to this object before its id is
        // filed; ResolveReferences finds it later.
        Object& o = Register(id, start, Object::Kind::Class);
        o.type = graph.layouts[layoutIndex].type;
        o.layout = layoutIndex;
        o.firstValue = static_cast<uint32_t>(first);
        o.valueCount = static_cast<uint32_t>(memberCount);
        return id;
    }

    uint32_t ReadLayout(RecordType type, size_t start) {
        Layout layout;
        layout.name = in.String();
        const int32_t count = in.I32();
        // Each member costs at least the one byte of its name's length prefix, so a count above
        // the bytes left cannot be met. Testing it here keeps the resize below in proportion to
        // the file.
        if (count < 0 || count > kMaxMembers || static_cast<size_t>(count) > in.Left())
            in.FailAt(start, "member count " + std::to_string(count));
        layout.firstMember = static_cast<uint32_t>(graph.members.size());
        layout.memberCount = static_cast<uint32_t>(count);
        graph.members.resize(graph.members.size() + static_cast<size_t>(count));
        // Stays valid to the end of the function, since nothing called from here on grows
        // Graph::members.
        Member* members = graph.members.data() + layout.firstMember;
        for (int32_t i = 0; i < count; ++i) members[i].name = in.String();
        const bool typed = type == RecordType::ClassWithMembersAndTypes ||
                           type == RecordType::SystemClassWithMembersAndTypes;
        const bool inLibrary =
            type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers;
        // Follows the file's order: names, then member types, then the library id. The class name
        // can be judged only once the library is known, and inference needs the resulting type.
        if (typed) ReadMemberTypes(members, static_cast<size_t>(count));
        std::string_view library;
        if (inLibrary) {
            const size_t at = in.Offset();
            library = LibraryName(in.I32(), at);
        }
        layout.type = ClassType(layout.name, inLibrary, library, start);
        if (!typed) InferMemberTypes(layout.type, members, static_cast<size_t>(count), start);
        graph.layouts.push_back(layout);
        return static_cast<uint32_t>(graph.layouts.size() - 1);
    }

    // Records without member types: the runtime takes them from its own type definitions,
    // which are known here too. The map refuses this form (it serialises itself).
    void InferMemberTypes(TypeKind type, Member* members, size_t count, size_t start) {
        if (type == TypeKind::Dictionary) in.FailAt(start, "a map record without member types");
        for (size_t i = 0; i < count; ++i) {
            // Members are matched by name, so their order in the record does not matter.
            const auto known = KnownMemberType(type, members[i].name);
            if (!known)
                in.FailAt(start, "a " + std::string(TypeKindName(type)) +
                                     " record without member types has an unknown member '" +
                                     std::string(members[i].name) + "'");
            members[i].type = known->binary;
            members[i].primitive = known->primitive;
        }
    }

    void ReadPrimitive(PrimitiveType t, Value& v) {
        v.kind = Value::Kind::Primitive;
        // Taken before the bits are read, so it points at the value itself.
        v.offset = static_cast<uint32_t>(in.Offset());
        v.primitive = t;
        v.bits = in.Bits(PrimitiveSize(t));
    }

    // A member value or array element that is a record of its own, into target[slot]. Nested
    // records may grow the target, so the slot is looked up afresh after them.
    void ReadValueRecord(int depth, std::vector<Value>& target, size_t slot, bool inArray) {
        size_t start = in.Offset();
        uint8_t t = in.U8();
        // A library may be declared right before the first record that needs it.
        while (t == uint8_t(RecordType::BinaryLibrary)) {
            ReadLibrary(start);
            // Moves past the library, so the value's offset and any error name the value's own
            // record.
            start = in.Offset();
            t = in.U8();
        }
        // The id argument is evaluated before the body runs, so target[slot] is looked up after a
        // nested record has been read and the vector may have moved. A reference taken before the
        // call could dangle.
        const auto object = [&](int32_t id, bool inlined) {
            Value& v = target[slot];
            v.kind = Value::Kind::Object;
            v.offset = static_cast<uint32_t>(start);
            v.id = id;
            v.inlined = inlined;
        };
        switch (static_cast<RecordType>(t)) {
            case RecordType::ObjectNull:
                target[slot].kind = Value::Kind::Null;
                target[slot].offset = static_cast<uint32_t>(start);
                return;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // A member has exactly one slot, so a run of nulls there is reported as an
                // unexpected record.
                if (!inArray) break;
                const int64_t n =
                    t == uint8_t(RecordType::ObjectNullMultiple256) ? in.U8() : in.I32();
                // Zero is refused as well: such a run would store a Value that covers no element.
                if (n < 1) in.FailAt(start, "a run of " + std::to_string(n) + " nulls");
                Value& v = target[slot];
                v.kind = Value::Kind::NullRun;
                v.offset = static_cast<uint32_t>(start);
                v.count = static_cast<uint32_t>(n);
                return;
            }
            case RecordType::MemberReference: {
                const int32_t id = in.I32();
                // The id may still be unknown here; ResolveReferences fills in the object index
                // later.
                if (id == 0) in.FailAt(start, "a reference to id 0");
                return object(id, false);
            }
            case RecordType::MemberPrimitiveTyped: {
                const PrimitiveType pt = ReadPrimitiveType();
                ReadPrimitive(pt, target[slot]);
                // Replaces the offset set by ReadPrimitive, which points at the bare value, with
                // that of the whole record.
                target[slot].offset = static_cast<uint32_t>(start);
                return;
            }
            case RecordType::BinaryObjectString:
                return object(ReadString(start), true);
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return object(ReadClass(t, start, depth + 1), true);
            case RecordType::BinaryArray:
            case RecordType::ArraySingleObject:
                return object(ReadArray(t, start, depth + 1), true);
            default:
                break;
        }
        Unexpected(t, start, inArray ? "as an array element" : "as a member value");
    }

    int32_t ReadArray(uint8_t t, size_t start, int depth) {
        if (depth > kMaxDepth) in.FailAt(start, "records nested more than 64 deep");
        const int32_t id = in.I32();
        int32_t length = 0;
        ElementKind element = ElementKind::Object;
        // The short form holds only an id and a length, and its elements are plain objects. The
        // general form also states the kind, rank and element type.
        if (t != uint8_t(RecordType::ArraySingleObject)) {
            const size_t at = in.Offset();
            const uint8_t arrayType = in.U8();
            const int32_t rank = in.I32();
            if (arrayType != 0 || rank != 1)
                in.FailAt(at, "an array that is not single-dimensional (kind " +
                                  std::to_string(arrayType) + ", rank " + std::to_string(rank) +
                                  ")");
            length = in.I32();
            element = ReadElementType();
        } else {
            length = in.I32();
        }
        if (length < 0 || length > kMaxArrayLength)
            in.FailAt(start, "an array length of " + std::to_string(length));

        // Elements gather on the scratch stack: null runs make their number unknown up front.
        const size_t base = scratch.size();
        // Counts elements, not stored Values, and is 64-bit so that adding a run of up to 2^31 - 1
        // cannot overflow.
        int64_t filled = 0;
        while (filled < length) {
            scratch.emplace_back();
            ReadValueRecord(depth, scratch, scratch.size() - 1, true);
            // A nested array shrinks the scratch stack back to its own base, so the last entry is
            // again the one just read for this array.
            const Value& v = scratch.back();
            // With 3 of 16 elements filled, a run of 13 fits and one of 14 is refused. Once the
            // loop ends, the elements covered equal the length exactly.
            if (v.kind == Value::Kind::NullRun && filled + v.count > length)
                in.FailAt(v.offset, "a run of " + std::to_string(v.count) +
                                        " nulls past the end of an array of " +
                                        std::to_string(length));
            filled += v.kind == Value::Kind::NullRun ? v.count : 1;
        }
        // Taken only now, because nested records have been adding their own values to the graph.
        // An array of 16 with two items and a run of 14 nulls has arrayLength 16 but valueCount 3,
        // so users must walk the runs by their counts.
        const auto firstValue = static_cast<uint32_t>(graph.values.size());
        const auto valueCount = static_cast<uint32_t>(scratch.size() - base);
        graph.values.insert(graph.values.end(), scratch.begin() + static_cast<ptrdiff_t>(base),
                            scratch.end());
        scratch.resize(base);
        Object& a = Register(id, start, Object::Kind::Array);
        a.element = element;
        a.arrayLength = length;
        a.firstValue = firstValue;
        a.valueCount = valueCount;
        return id;
    }

    ElementKind ReadElementType() {
        const size_t at = in.Offset();
        const auto bt = static_cast<BinaryType>(in.U8());
        // Covers the general array form only. The class and system class cases must read their
        // names even to refuse them, so that the message can say what was found.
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
                // An unknown name yields no kind, which compares unequal and leads to the error.
                if (SystemType(name) == TypeKind::KeyValuePair) return ElementKind::Pairs;
                in.FailAt(at, "an array of '" + std::string(name) + "'");
            }
            default:
                break;
        }
        in.FailAt(at, "an array of element type code " + std::to_string(uint8_t(bt)) +
                          " (a save holds arrays of items and of map entries only)");
    }

    // Every reference must name an object the file defines (not a library); also counts the
    // places that hold each object.
    void ResolveReferences() {
        // Values written in place are resolved the same way as references, so a string held in
        // place and referred to once more ends with a refCount of 2. An object that no value holds
        // keeps 0. The lookup is exact: a reference to 5 does not find an object filed as -5.
        for (Value& v : graph.values) {
            if (v.kind != Value::Kind::Object) continue;
            const uint32_t index = graph.byId.Get(v.id);
            if (index == IdTable::kNone)
                in.FailAt(v.offset,
                          "reference to id " + std::to_string(v.id) + ", which no record defines");
            v.object = index;
            Object& target = graph.objects[index];
            if (target.kind == Object::Kind::Library)
                in.FailAt(v.offset,
                          "reference to id " + std::to_string(v.id) + ", which is a library");
            ++target.refCount;
        }
    }

    Input in;
    Graph graph;
    // Maps the id of an object that brought its own member list to an index in Graph::layouts. It
    // is separate from Graph::byId, whose indices point into Graph::objects.
    IdTable layoutById;
    // Values of the records being read, innermost last; each moves to the graph in one piece
    // when its record ends.
    std::vector<Value> scratch;
};

}  // namespace

// Either returns a complete graph or throws; a partly read one never gets out.
Graph Parse(const uint8_t* data, size_t size) {
    return Parser(data, size).Run();
}

}  // namespace nrbf
