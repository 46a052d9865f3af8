#pragma once

#include <optional>
#include <string_view>

#include "game/persistence/NrbfGraph.h"

// Recognises the type names of the save's graph. Names must match exactly, except that the
// libraries named inside generic arguments are compared by their simple name only (the runtime
// ignores versions and key tokens), and the game's own types may come from a library of any
// name but mscorlib.
namespace nrbf {

std::optional<TypeKind> GameType(std::string_view name);
std::optional<TypeKind> SystemType(std::string_view name);
// True for every type name a member of the graph may be declared with.
bool IsGraphTypeName(std::string_view name);
// "Facility" of "Facility, Version=0.0.0.0, ...".
std::string_view SimpleLibraryName(std::string_view library);

// The type the runtime's own definition gives a member, for records written without types.
struct MemberType {
    BinaryType binary;
    PrimitiveType primitive;
};
std::optional<MemberType> KnownMemberType(TypeKind type, std::string_view member);

}  // namespace nrbf
