#pragma once

#include <cstdint>
#include <string_view>

// The pieces of the .NET binary serialisation format (MS-NRBF) that a save file uses, and the
// exact type names the .NET runtime writes for the saved record's graph.
namespace nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// Game-library types (their library is named by a BinaryLibrary record).
inline constexpr std::string_view kSaveData = "SaveData";
inline constexpr std::string_view kSavePosition = "SavePosition";
inline constexpr std::string_view kInventoryItemObject = "InventoryItemObject";
inline constexpr std::string_view kItemType = "ItemType";
inline constexpr std::string_view kInventoryItemObjectArray = "InventoryItemObject[]";

// The library name the game writes; a reader accepts any other one for the game's types.
inline constexpr std::string_view kFacilityLibrary =
    "Facility, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// System types, exactly as written (argument libraries fully qualified).
inline constexpr std::string_view kList =
    "System.Collections.Generic.List`1[[InventoryItemObject, Facility, Version=0.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";
inline constexpr std::string_view kDictionary =
    "System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089],[System.Boolean, mscorlib, "
    "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
inline constexpr std::string_view kComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib, "
    "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
inline constexpr std::string_view kKeyValuePair =
    "System.Collections.Generic.KeyValuePair`2[[System.String, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089],[System.Boolean, mscorlib, "
    "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
inline constexpr std::string_view kKeyValuePairArray =
    "System.Collections.Generic.KeyValuePair`2[[System.String, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089],[System.Boolean, mscorlib, "
    "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]][]";

}  // namespace nrbf
