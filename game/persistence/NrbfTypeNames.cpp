/*
 * Turns the type and member names found in a save into the few kinds the reader understands.
 * SystemType and IsGraphTypeName try exact comparisons first; only a name with brackets goes
 * through Canonical, which reduces the library of each generic argument, and is then compared with
 * the expected names after the same rewrite. A name that fits nothing gives nullopt or false, not
 * an error. KnownMemberType stands apart: it works from a kind already found and a member name.
 */
#include "game/persistence/NrbfTypeNames.h"

#include <string>

namespace nrbf {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Position of the first ',' outside brackets, or npos.
size_t TopLevelComma(std::string_view s) {
    // Brackets raise and lower the depth, so commas inside an argument are passed over. In "[T,
    // Lib], Other" the comma at 2 is at depth 1 and the one at 8 is returned.
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[') ++depth;
        if (s[i] == ']') --depth;
        if (s[i] == ',' && depth == 0) return i;
    }
    return std::string_view::npos;
}

// The name with every generic argument's library cut to its simple name:
// "List`1[[T, Lib, Version=1.0.0.0]]" -> "List`1[[T, Lib]]". Malformed names come back as they
// are (and then match nothing).
std::string Canonical(std::string_view name) {
    const size_t open = name.find("[[");
    if (open == std::string_view::npos) return std::string(name);
    std::string out(name.substr(0, open));
    // One bracket is written and i is left on the second one, so that each pass of the loop starts
    // at the '[' that opens an argument.
    out += '[';
    size_t i = open + 1;
    while (true) {
        if (i >= name.size() || name[i] != '[') return std::string(name);
        int depth = 0;
        size_t end = i;
        for (; end < name.size(); ++end) {
            if (name[end] == '[') ++depth;
            // Nested brackets keep the depth above 0, so this stops only at the bracket that
            // closes the current argument.
            if (name[end] == ']' && --depth == 0) break;
        }
        if (end >= name.size()) return std::string(name);
        const std::string_view arg = name.substr(i + 1, end - i - 1);
        const size_t comma = TopLevelComma(arg);
        out += '[';
        // The argument may itself be generic, hence the recursion. Without a comma the count is
        // npos and substr takes the whole argument.
        out += Canonical(Trim(arg.substr(0, comma)));
        // An argument without a library stays without one, so it cannot equal an expected name
        // that has one.
        if (comma != std::string_view::npos) {
            out += ", ";
            out += SimpleLibraryName(arg.substr(comma + 1));
        }
        out += ']';
        i = end + 1;
        if (i < name.size() && name[i] == ',') {
            out += ',';
            ++i;
            continue;
        }
        if (i < name.size() && name[i] == ']') {
            out += ']';
            // The tail is copied unchanged, so a closing "[]" survives and an array of pairs stays
            // distinct from a single pair.
            out += name.substr(i + 1);
            return out;
        }
        return std::string(name);
    }
}

// The expected names pass through the same rewrite as the input, so both sides of a comparison
// have the same form.
struct Names {
    std::string dictionary = Canonical(kDictionary);
    std::string comparer = Canonical(kComparer);
    std::string pair = Canonical(kKeyValuePair);
    std::string pairArray = Canonical(kKeyValuePairArray);
};

const Names& CanonicalNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Names names;
    return names;
}

bool IsList(std::string_view canonical) {
    constexpr std::string_view kPrefix = "System.Collections.Generic.List`1[[InventoryItemObject, ";
    constexpr std::string_view kSuffix = "]]";
    // This also keeps the length computed for the library below from wrapping around. Equal sizes
    // would mean an empty library name.
    if (canonical.size() <= kPrefix.size() + kSuffix.size()) return false;
    if (canonical.substr(0, kPrefix.size()) != kPrefix) return false;
    if (canonical.substr(canonical.size() - kSuffix.size()) != kSuffix) return false;
    const std::string_view library =
        canonical.substr(kPrefix.size(), canonical.size() - kPrefix.size() - kSuffix.size());
    // A bracket or comma here means more than one argument: "[[InventoryItemObject, A],[B, C]]"
    // would leave "A],[B, C" as the library.
    return !library.empty() && library != "mscorlib" &&
           library.find_first_of("[],") == std::string_view::npos;
}

}  // namespace

std::string_view SimpleLibraryName(std::string_view library) {
    // Without a comma find gives npos and the whole text is kept. The result is a view into the
    // argument and lives no longer than that text.
    return Trim(library.substr(0, library.find(',')));
}

std::optional<TypeKind> GameType(std::string_view name) {
    if (name == kSaveData) return TypeKind::SaveData;
    if (name == kSavePosition) return TypeKind::SavePosition;
    if (name == kInventoryItemObject) return TypeKind::InventoryItemObject;
    if (name == kItemType) return TypeKind::ItemType;
    return std::nullopt;
}

std::optional<TypeKind> SystemType(std::string_view name) {
    // The names exactly as the game writes them need no canonical form.
    if (name == kDictionary) return TypeKind::Dictionary;
    if (name == kKeyValuePair) return TypeKind::KeyValuePair;
    if (name == kComparer) return TypeKind::Comparer;
    if (name == kList) return TypeKind::List;
    // Canonical returns a name without brackets unchanged, so the rewrite could add nothing to the
    // comparisons above.
    if (name.find('[') == std::string_view::npos) return std::nullopt;
    const std::string canonical = Canonical(name);
    const Names& names = CanonicalNames();
    if (canonical == names.dictionary) return TypeKind::Dictionary;
    if (canonical == names.pair) return TypeKind::KeyValuePair;
    if (canonical == names.comparer) return TypeKind::Comparer;
    if (IsList(canonical)) return TypeKind::List;
    return std::nullopt;
}

bool IsGraphTypeName(std::string_view name) {
    if (name == kKeyValuePairArray) return true;
    if (GameType(name) || name == kInventoryItemObjectArray || SystemType(name)) return true;
    return name.find('[') != std::string_view::npos &&
           Canonical(name) == CanonicalNames().pairArray;
}

std::optional<MemberType> KnownMemberType(TypeKind type, std::string_view member) {
    using B = BinaryType;
    using P = PrimitiveType;
    const auto is = [&](std::string_view name) { return member == name; };
    switch (type) {
        case TypeKind::SaveData:
            if (is("positions")) return MemberType{B::Class, {}};
            if (is("isMessageAudio") || is("isFirstStart") || is("IsNeedMessageGenerator") ||
                is("IsNeedMessageDoor"))
                return MemberType{B::Primitive, P::Boolean};
            if (is("InventoryItems") || is("QuestItems") || is("GeneratorItems"))
                return MemberType{B::SystemClass, {}};
            break;
        case TypeKind::SavePosition:
            if (is("x") || is("y") || is("z")) return MemberType{B::Primitive, P::Single};
            break;
        case TypeKind::InventoryItemObject:
            if (is("Name")) return MemberType{B::String, {}};
            if (is("ItemType")) return MemberType{B::Class, {}};
            break;
        case TypeKind::ItemType:
            if (is("value__")) return MemberType{B::Primitive, P::Int32};
            break;
        case TypeKind::List:
            if (is("_items")) return MemberType{B::Class, {}};
            if (is("_size") || is("_version")) return MemberType{B::Primitive, P::Int32};
            break;
        case TypeKind::KeyValuePair:
            if (is("key")) return MemberType{B::String, {}};
            if (is("value")) return MemberType{B::Primitive, P::Boolean};
            break;
        // No member of these two is given a type here; they end in nullopt, as an unknown member
        // of the other kinds does.
        case TypeKind::Dictionary:
        case TypeKind::Comparer:
            break;
    }
    return std::nullopt;
}

}  // namespace nrbf
