/*
 * Builds a table of edits to one encoded save, each with the verdict a reader must reach and, for
 * a refusal, a part of its message. An edit is a function from the original bytes to new ones, so
 * nothing changes until a caller applies it. Edits find their place by matching bytes through
 * Replace, by a fixed offset through At, or at the end of the file through BeforeEnd and MoveLast.
 * The patterns spell out the object ids and record bytes of the MidGame() file, so a change to
 * that record or to the numbering of ids has to be followed here.
 */
#include "tests/game/persistence/SaveVariants.h"

#include "game/persistence/NrbfFormat.h"

namespace savetest {

namespace {

Bytes B(std::initializer_list<uint8_t> bytes) {
    return Bytes(bytes);
}

// Inserts bytes just before the MessageEnd record (the last byte).
Bytes BeforeEnd(const Bytes& file, const Bytes& extra) {
    // The last byte is cut off and written again after the extra bytes, so the file must not be
    // empty and must end with MessageEnd.
    Bytes out(file.begin(), file.end() - 1);
    out.insert(out.end(), extra.begin(), extra.end());
    out.push_back(0x0b);
    return out;
}

// Overwrites bytes in place and keeps the length; at() throws if the offset runs past the end. The
// header takes 17 bytes: the record type at 0, then four Int32 values, with the root id at 1, the
// header id at 5, the major version at 9 and the minor version at 13.
Bytes At(const Bytes& file, size_t offset, const Bytes& with) {
    Bytes out = file;
    for (size_t i = 0; i < with.size(); ++i) out.at(offset + i) = with[i];
    return out;
}

// Moves the record [start, end) to just before MessageEnd.
Bytes MoveLast(const Bytes& file, size_t start, size_t end) {
    // Ids are left as they were, so references to the moved record now point forward in the file.
    // The range must end at or before the final MessageEnd byte, which is dropped here and added
    // again last. The root record case passes fixed offsets, which hold only while the bytes up to
    // the end of that record keep their length.
    Bytes out(file.begin(), file.begin() + static_cast<long>(start));
    out.insert(out.end(), file.begin() + static_cast<long>(end), file.end() - 1);
    out.insert(out.end(), file.begin() + static_cast<long>(start),
               file.begin() + static_cast<long>(end));
    out.push_back(0x0b);
    return out;
}

// The quest map's member values in file order: Version 2, a reference to comparer 8, HashSize 3, a
// reference to pairs array 9. The generator map has the same members, but its pairs are array 11,
// so the last reference is what makes this match unique.
const Bytes kQuestMapValues = Cat({I32(2), B({9}), I32(8), I32(3), B({9}), I32(9)});
// The list's member values: a reference to items array 7, then _size 3 and _version 3.
const Bytes kListValues = Cat({B({9}), I32(7), I32(3), I32(3)});

Bytes QuestHashSize(const Bytes& f, int32_t v) {
    return Replace(f, kQuestMapValues, Cat({I32(2), B({9}), I32(8), I32(v), B({9}), I32(9)}));
}
// Changes _size and leaves the array alone. The array has four slots, three filled and one null,
// so a size of 4 takes in the null at index 3, and a size of 5 goes past the end.
Bytes ListSize(const Bytes& f, int32_t v) {
    return Replace(f, kListValues, Cat({B({9}), I32(7), I32(v), I32(3)}));
}
// The length prefix in front of the text is not touched. Turning QuestItem_B into QuestItem_A
// keeps 11 bytes, so the records after it stay where the reader expects them.
Bytes Name(const Bytes& f, std::string_view from, std::string_view to) {
    return Replace(f, Str(from), Str(to));
}

Bytes NestedArrays(int depth) {
    Bytes out;
    // Each pass adds an object array of length 1 whose single element is the next array, and the
    // null after the loop fills the innermost one. Ids start at 1000 to keep clear of those in the
    // file.
    for (int i = 0; i < depth; ++i) out = Cat({out, B({0x10}), I32(1000 + i), I32(1)});
    out.push_back(0x0a);
    return out;
}

}  // namespace

// Each entry gives the name, the edit, whether it is accepted and the expected message part; the
// peer's verdict is written out only where it differs from the game's reader. Patterns often
// include neighbouring bytes that do not change, because Replace fails the test unless its pattern
// occurs exactly once.
std::vector<Variant> Variants() {
    // These are copied into strings because an edit below captures them by value and is called
    // after this function has returned.
    const std::string lib(nrbf::kFacilityLibrary), list(nrbf::kList);
    return {
        // Refused: malformed structure.
        {"empty file", [](const Bytes&) { return Bytes{}; }, false, "empty"},
        {"no header", [](const Bytes& f) { return Bytes(f.begin() + 17, f.end()); }, false,
         "must be a SerializedStreamHeader"},
        {"major version 2", [](const Bytes& f) { return At(f, 9, I32(2)); }, false,
         "MajorVersion 2"},
        {"major version 0", [](const Bytes& f) { return At(f, 9, I32(0)); }, false,
         "MajorVersion 0"},
        {"truncated by 10 bytes", [](const Bytes& f) { return Bytes(f.begin(), f.end() - 10); },
         false, "ends in the middle"},
        {"no MessageEnd", [](const Bytes& f) { return Bytes(f.begin(), f.end() - 1); }, false,
         "ends in the middle"},
        {"second header",
         [](const Bytes& f) { return BeforeEnd(f, Bytes(f.begin(), f.begin() + 17)); }, false,
         "a second SerializedStreamHeader"},
        {"unknown record type", [](const Bytes& f) { return BeforeEnd(f, B({0xe2})); }, false,
         "unknown record type 226"},
        {"remoting record", [](const Bytes& f) { return BeforeEnd(f, B({0x15})); }, false,
         "unknown record type 21"},
        // Refused: lengths and counts.
        {"string longer than the file",
         [](const Bytes& f) {
             // The prefix ff ff ff 7f is well formed, four groups of seven one bits, and claims
             // 268435455 bytes, far more than the file holds.
             return Replace(f, Lps("Small gear"),
                            Cat({B({0xff, 0xff, 0xff, 0x7f}), Str("Small gear")}));
         },
         false, "only"},
        {"length prefix of 6 bytes",
         [](const Bytes& f) {
             // The prefix still decodes to 4, the true length of Belt, but is spread over six
             // bytes, so only its own length is wrong.
             return Replace(f, Lps("Belt"),
                            Cat({B({0x84, 0x80, 0x80, 0x80, 0x80, 0x00}), Str("Belt")}));
         },
         false, "longer than 5 bytes"},
        {"array length 2^31-1",
         [](const Bytes& f) {
             // A binary array record: type 7, id 7, single-dimensional, rank 1, length 4. Only the
             // length changes, so a reader has to check it before it reserves room for the
             // elements.
             return Replace(f, Cat({B({7}), I32(7), B({0}), I32(1), I32(4)}),
                            Cat({B({7}), I32(7), B({0}), I32(1), I32(0x7fffffff)}));
         },
         false, "array length of 2147483647"},
        {"member count 2^31-1",
         [](const Bytes& f) {
             return Replace(f, Cat({Lps("SaveData"), I32(8)}),
                            Cat({Lps("SaveData"), I32(0x7fffffff)}));
         },
         false, "member count 2147483647"},
        {"null run past the end of the items",
         [](const Bytes& f) {
             // The fourth slot's null (0a) becomes a run of two nulls (0d 02). Three items are
             // already read, so the run would reach slot 5 of 4. The 04 and the id 8 after it
             // start the comparer's record and make the match unique.
             return Replace(f, Cat({B({0x0a, 0x04}), I32(8)}),
                            Cat({B({0x0d, 0x02, 0x04}), I32(8)}));
         },
         false, "past the end"},
        {"nesting 100 deep", [](const Bytes& f) { return BeforeEnd(f, NestedArrays(100)); }, false,
         "nested more than 64 deep"},
        // Refused: ids and references.
        {"dangling reference",
         [](const Bytes& f) {
             return Replace(f, Cat({B({9}), I32(4)}), Cat({B({9}), I32(999)}));
         },
         false, "reference to id 999, which no record defines"},
        {"reference to the library",
         [](const Bytes& f) {
             return Replace(f, Cat({B({9}), I32(4)}), Cat({B({9}), I32(2)}));
         },
         false, "which is a library"},
        {"duplicate id",
         [](const Bytes& f) {
             // Record type 1 reuses an earlier class layout: the second map is object 6 with the
             // layout of object 5. Giving it id 5 makes it clash with the first map.
             return Replace(f, Cat({B({1}), I32(6), I32(5)}), Cat({B({1}), I32(5), I32(5)}));
         },
         false, "id 5 defined twice"},
        {"value id -N beside object N",
         [](const Bytes& f) {
             // Objects of value types, such as the position, carry negative ids. Changing -3 to -4
             // clashes with the list, whose id is 4, because the sign does not make an id
             // different.
             return Replace(f, Cat({B({5}), I32(-3)}), Cat({B({5}), I32(-4)}));
         },
         false, "defined twice"},
        {"object id 0",
         [](const Bytes& f) {
             return Replace(f, Cat({B({5}), I32(-3)}), Cat({B({5}), I32(0)}));
         },
         false, "object id 0"},
        {"ClassWithId before its layout",
         [](const Bytes& f) {
             // Object 6 now names itself as the source of its layout, which no record before it
             // has given.
             return Replace(f, Cat({B({1}), I32(6), I32(5)}), Cat({B({1}), I32(6), I32(6)}));
         },
         false, "metadata id 6 not seen before"},
        {"library used before its record",
         [](const Bytes& f) {
             // This matches the member type information in the root record, where the class name
             // is followed by library id 2. In the position's own record the name is followed by
             // the member count 3.
             return Replace(f, Cat({Lps("SavePosition"), I32(2)}),
                            Cat({Lps("SavePosition"), I32(3)}));
         },
         false, "library id 3 used before"},
        {"root is the list", [](const Bytes& f) { return At(f, 1, I32(4)); }, false,
         "root object is a List`1, not SaveData"},
        {"root names no record", [](const Bytes& f) { return At(f, 1, I32(77)); }, false,
         "root id 77 names no record"},
        {"array referred to twice",
         [](const Bytes& f) {
             // The generator map now points at the quest map's pairs, so one array would belong to
             // two maps.
             return Replace(f, Cat({B({9}), I32(11)}), Cat({B({9}), I32(9)}));
         },
         false, "more than one collection"},
        {"unreferenced object array",
         [](const Bytes& f) {
             return BeforeEnd(f, Cat({B({0x10}), I32(1000), I32(0)}));
         },
         false, "neither a list's items nor a map's pairs"},
        // Refused: types outside the graph and wrongly typed members.
        {"foreign root class", [](const Bytes& f) { return Name(f, "SaveData", "SaveDatb"); },
         false, "'SaveDatb' has no place in a save file"},
        {"unknown comparer type",
         [](const Bytes& f) {
             // Both names are 23 bytes long, so the length prefixes around them stay right
             // wherever the name occurs.
             return ReplaceAll(f, Str("GenericEqualityComparer"), Str("GenericEqualityCompareX"));
         },
         false, "has no place in a save file"},
        {"position x typed Double",
         [](const Bytes& f) {
             // The three zeros mark x, y and z as primitives and the three 0b bytes type them as
             // Single; the first becomes 06, Double. The value of x must then grow from four to
             // eight bytes, or the members after it would be read out of step and fail for another
             // reason.
             Bytes g = Replace(f, B({0, 0, 0, 0x0b, 0x0b, 0x0b}), B({0, 0, 0, 0x06, 0x0b, 0x0b}));
             return Replace(g, B({0x00, 0x40, 0xfb, 0x41}),
                            B({0, 0, 0, 0, 0x00, 0x40, 0xfb, 0x41}));
         },
         false, "SavePosition.x is typed Double, not Single"},
        {"position x typed Int32",
         [](const Bytes& f) {
             // An Int32 is as wide as a Single, so the value of x can stay and the type alone is
             // wrong.
             return Replace(f, B({0, 0, 0, 0x0b, 0x0b, 0x0b}), B({0, 0, 0, 0x08, 0x0b, 0x0b}));
         },
         false, "SavePosition.x is typed Int32, not Single"},
        {"string as a primitive",
         [](const Bytes& f) {
             // The string record becomes an inline primitive with type code 18, String, a code
             // that the reader does not take in this place.
             return Replace(f, Cat({B({6}), I32(23), Lps("Small gear")}),
                            Cat({B({8, 18}), Lps("Small gear")}));
         },
         false, "primitive type code 18"},
        {"list items refer to a map",
         [](const Bytes& f) {
             return Replace(f, kListValues, Cat({B({9}), I32(5), I32(3), I32(3)}));
         },
         false, "is a Dictionary`2, not an array"},
        {"inventory refers to a map",
         [](const Bytes& f) {
             return Replace(f, Cat({B({9}), I32(4)}), Cat({B({9}), I32(5)}));
         },
         false, "SaveData.InventoryItems is a Dictionary`2, not a List`1", PeerVerdict::Crashes},
        {"map pairs refer to a string",
         [](const Bytes& f) {
             return Replace(f, Cat({B({9}), I32(11)}), Cat({B({9}), I32(16)}));
         },
         false, "is a string, not an array"},
        // Refused: values the runtime would read with silent loss, or leave half-built.
        {"missing member (case differs)",
         [](const Bytes& f) { return Replace(f, Lps("isFirstStart"), Lps("IsFirstStart")); }, false,
         "SaveData without its member 'isFirstStart'"},
        {"item without ItemType",
         [](const Bytes& f) {
             // The name ItemType also occurs as the enum's class name. Matching it right after
             // Name picks out the member.
             return Replace(f, Cat({Lps("Name"), Lps("ItemType")}),
                            Cat({Lps("Name"), Lps("ItemTypf")}));
         },
         false, "InventoryItemObject without its member 'ItemType'"},
        {"map without Version",
         [](const Bytes& f) { return Replace(f, Lps("Version"), Lps("Versiom")); }, false,
         "without its member 'Version'"},
        {"map without pairs",
         [](const Bytes& f) { return Replace(f, Lps("KeyValuePairs"), Lps("KeyValuePairz")); },
         false, "without its member 'KeyValuePairs'"},
        {"HashSize 0 with pairs", [](const Bytes& f) { return QuestHashSize(f, 0); }, false,
         "HashSize 0 but 2 pair(s)"},
        {"HashSize negative", [](const Bytes& f) { return QuestHashSize(f, -1); }, false,
         "HashSize -1"},
        {"_size beyond the items", [](const Bytes& f) { return ListSize(f, 5); }, false,
         "a list with _size 5 and 4 slot(s)"},
        {"_size negative", [](const Bytes& f) { return ListSize(f, -1); }, false, "_size -1"},
        {"duplicate key", [](const Bytes& f) { return Name(f, "QuestItem_B", "QuestItem_A"); },
         false, "holds the key 'QuestItem_A' twice"},
        {"null key",
         [](const Bytes& f) {
             // The whole string record is replaced by a null record, so the pair is still complete
             // but has no key.
             return Replace(f, Cat({B({6}), I32(18), Lps("QuestItem_B")}), B({0x0a}));
         },
         false, "KeyValuePair`2.key is null"},
        {"invalid UTF-8", [](const Bytes& f) { return Name(f, "Energy cell", "Ene\xff\xfe cell"); },
         false, "not valid UTF-8"},
        {"incomplete UTF-8 at the end of a string",
         [](const Bytes& f) { return Name(f, "Energy cell", "Energy ce\xe2\x82"); }, false,
         "not valid UTF-8"},
        {"overlong UTF-8",
         [](const Bytes& f) { return Name(f, "Energy cell", "Energy c\xc0\xafl"); }, false,
         "not valid UTF-8"},
        {"encoded surrogate",
         [](const Bytes& f) { return Name(f, "Energy cell", "Energy c\xed\xa0\x80"); }, false,
         "not valid UTF-8"},
        // Refused because the game could not load them, though the .NET reader builds them.
        {"null inventory list",
         [](const Bytes& f) {
             return Replace(f, Cat({B({9}), I32(4)}), B({0x0a}));
         },
         false, "SaveData.InventoryItems is null", PeerVerdict::Accepts},
        {"null item inside the list", [](const Bytes& f) { return ListSize(f, 4); }, false,
         "item 3 of the list is null", PeerVerdict::Accepts},
        {"null item name",
         [](const Bytes& f) {
             return Replace(f, Cat({B({6}), I32(23), Lps("Small gear")}), B({0x0a}));
         },
         false, "InventoryItemObject.Name is null", PeerVerdict::Accepts},
        // Accepted: forms the .NET reader reads correctly.
        {"bytes after MessageEnd",
         [](const Bytes& f) {
             return Cat({f, Bytes(16, 0xab)});
         },
         true, ""},
        {"bool byte 2",
         [](const Bytes& f) {
             // The pattern is the end of z followed by the four flags, 0 1 0 1. The second flag,
             // isFirstStart, becomes 2, which still has to read as true.
             return Replace(f, B({0x00, 0x00, 0xe2, 0x40, 0, 1, 0, 1}),
                            B({0x00, 0x00, 0xe2, 0x40, 0, 2, 0, 1}));
         },
         true, ""},
        {"non-minimal length prefix",
         [](const Bytes& f) {
             // 8b 00 decodes to 11, the length of Energy cell, with one byte more than needed. It
             // stays within the five-byte limit and is accepted.
             return Replace(f, Lps("Energy cell"), Cat({B({0x8b, 0x00}), Str("Energy cell")}));
         },
         true, ""},
        {"single null as ObjectNullMultiple",
         [](const Bytes& f) {
             // The null in the fourth slot is written as a run with a four-byte count of 1, which
             // fills the array exactly.
             return Replace(f, Cat({B({0x0a, 0x04}), I32(8)}),
                            Cat({B({0x0e}), I32(1), B({0x04}), I32(8)}));
         },
         true, ""},
        {"HashSize 1", [](const Bytes& f) { return QuestHashSize(f, 1); }, true, ""},
        {"_size smaller than the items stored", [](const Bytes& f) { return ListSize(f, 1); }, true,
         ""},
        {"header id 0 and minor version 1",
         [](const Bytes& f) { return At(At(f, 5, I32(0)), 13, I32(1)); }, true, ""},
        {"library version changed",
         [](const Bytes& f) {
             return ReplaceAll(f, Str("Facility, Version=0.0.0.0"),
                               Str("Facility, Version=9.9.9.9"));
         },
         true, ""},
        {"mscorlib version 2",
         [](const Bytes& f) {
             return ReplaceAll(f, Str("mscorlib, Version=4.0.0.0"),
                               Str("mscorlib, Version=2.0.0.0"));
         },
         true, ""},
        {"another library name",
         [lib, list](const Bytes& f) {
             // Captures of this lambda are const, so the edit works on copies. OtherGame is one
             // byte longer than Facility, so the strings are replaced together with their length
             // prefixes. The list's type name contains the library name too and has to change with
             // it.
             std::string otherLib = lib, otherList = list;
             otherLib.replace(0, 8, "OtherGame");
             otherList.replace(otherList.find("Facility"), 8, "OtherGame");
             return ReplaceAll(Replace(f, Lps(lib), Lps(otherLib)), Lps(list), Lps(otherList));
         },
         true, ""},
        {"null comparer",
         [](const Bytes& f) {
             // The two maps share comparer 8, so both references become null and the comparer's
             // record is left with nothing pointing at it.
             return ReplaceAll(f, Cat({B({9}), I32(8)}), B({0x0a}));
         },
         true, ""},
        {"root record last", [](const Bytes& f) { return MoveLast(f, 0x56, 0x38a); }, true, ""},
        {"list record last",
         [](const Bytes& f) {
             // The list's record runs from its own start to the start of the first map's record.
             // Both places are found by content, not by fixed offsets.
             const size_t start = Find(f, Cat({B({4}), I32(4), Lps(nrbf::kList)}));
             const size_t end = Find(f, Cat({B({4}), I32(5), Lps(nrbf::kDictionary)}));
             return MoveLast(f, start, end);
         },
         true, ""},
        {"map record without member types",
         [](const Bytes& f) {
             const Bytes names =
                 Cat({Lps("Version"), Lps("Comparer"), Lps("HashSize"), Lps("KeyValuePairs")});
             // Record type 4 carries member types and type 2 does not. The cut bytes are the four
             // member kinds (0, 3, 0, 3) and their details: Int32, the comparer's class, Int32,
             // and the class of the pair array.
             return Replace(
                 f,
                 Cat({B({4}), I32(5), Lps(nrbf::kDictionary), I32(4), names, B({0, 3, 0, 3, 8}),
                      Lps(nrbf::kComparer), B({8}), Lps(nrbf::kKeyValuePairArray)}),
                 Cat({B({2}), I32(5), Lps(nrbf::kDictionary), I32(4), names}));
         },
         false, "a map record without member types"},
        {"position record without member types",
         [](const Bytes& f) {
             const Bytes head =
                 Cat({I32(-3), Lps("SavePosition"), I32(3), Lps("x"), Lps("y"), Lps("z")});
             // Type 5 becomes type 3, which names the members without typing them; library id 2
             // stays at the end of both forms. Unlike the map, the position is still accepted in
             // this form.
             return Replace(f, Cat({B({5}), head, B({0, 0, 0, 0x0b, 0x0b, 0x0b}), I32(2)}),
                            Cat({B({3}), head, I32(2)}));
         },
         true, ""},
        {"list record without member types",
         [](const Bytes& f) {
             const Bytes head = Cat(
                 {I32(4), Lps(nrbf::kList), I32(3), Lps("_items"), Lps("_size"), Lps("_version")});
             return Replace(
                 f,
                 Cat({B({4}), head, B({4, 0, 0}), Lps("InventoryItemObject[]"), I32(2), B({8, 8})}),
                 Cat({B({2}), head}));
         },
         true, ""},
        {"item kinds as plain Int32",
         [](const Bytes& f) {
             // The second member's kind changes from a class, with its name and library, to a
             // primitive Int32. The last I32(2) is the item class's own library id and stays.
             Bytes g = Replace(f, Cat({B({1, 4}), Lps("ItemType"), I32(2), I32(2)}),
                               Cat({B({1, 0, 8}), I32(2)}));
             // The first item holds the full enum record, with layout, library id 2 and value 2.
             // Only the value is kept, as a plain Int32 stands there without a record around it.
             g = Replace(g,
                         Cat({B({5}), I32(-24), Lps("ItemType"), I32(1), Lps("value__"), B({0, 8}),
                              I32(2), I32(2)}),
                         I32(2));
             // The later items reuse that layout through a short record of type 1. Removing its
             // nine bytes leaves the four-byte value that follows in place.
             g = Replace(g, Cat({B({1}), I32(-26), I32(-24)}), {});
             return Replace(g, Cat({B({1}), I32(-28), I32(-24)}), {});
         },
         true, ""},
        {"flags in another member order",
         [](const Bytes& f) {
             Bytes g = Replace(f, Cat({Lps("isMessageAudio"), Lps("isFirstStart")}),
                               Cat({Lps("isFirstStart"), Lps("isMessageAudio")}));
             // The names were swapped, so the first two values swap as well, 0 1 to 1 0. The
             // record read must equal the original, since values belong to members by name and not
             // by position.
             return Replace(g, B({0x00, 0x00, 0xe2, 0x40, 0, 1, 0, 1}),
                            B({0x00, 0x00, 0xe2, 0x40, 1, 0, 0, 1}));
         },
         true, ""},
        {"extra member",
         [](const Bytes& f) {
             // A new member must show up in five places: the count here, then the name and kind,
             // the type detail, and the value. Leaving one out would put the rest of the record
             // out of step.
             Bytes g = Replace(f, Cat({Lps("SaveData"), I32(8)}), Cat({Lps("SaveData"), I32(9)}));
             g = Replace(
                 g, Cat({Lps("GeneratorItems"), B({4, 0, 0, 0, 0, 3, 3, 3})}),
                 Cat({Lps("GeneratorItems"), Lps("extraField"), B({4, 0, 0, 0, 0, 3, 3, 3, 0})}));
             // The last type detail is the second map's class name, right before library id 2, so
             // the new member's Int32 code belongs between them.
             g = Replace(g, Cat({Lps(nrbf::kDictionary), I32(2)}),
                         Cat({Lps(nrbf::kDictionary), B({8}), I32(2)}));
             const Bytes refs = Cat({B({9}), I32(4), B({9}), I32(5), B({9}), I32(6)});
             // The value 77 follows the three collection references, because values come in the
             // order of the member names.
             return Replace(g, refs, Cat({refs, I32(77)}));
         },
         true, ""},
        {"a second record sharing the collections",
         [](const Bytes& f) {
             // Object 1000 reuses the root's layout and -1001 that of the position. Twelve zero
             // bytes are x, y and z, the four ones are the flags, and the 9 after them already
             // begins the first reference. Sharing whole collections is accepted, whereas two maps
             // sharing one pairs array is refused above.
             return BeforeEnd(
                 f, Cat({B({1}), I32(1000), I32(1), B({1}), I32(-1001), I32(-3), Bytes(12, 0),
                         B({1, 1, 1, 1, 9}), I32(4), B({9}), I32(5), B({9}), I32(6)}));
         },
         true, ""},
        {"unreferenced string",
         [](const Bytes& f) {
             // Nothing refers to this string. It is accepted, while an object array without a
             // reference is refused.
             return BeforeEnd(f, Cat({B({6}), I32(1000), Lps("spare")}));
         },
         true, ""},
    };
}

}  // namespace savetest
