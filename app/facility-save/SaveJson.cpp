/*
 * Converts a save record to JSON text and back. Writing builds one string by hand: FloatText picks
 * the digits of a float, Quote escapes strings, and Map lays out the keyed collections. Reading
 * has two stages: NumberKeepingSax turns the text into a tree that stores numbers as binary
 * values, then FromJson walks that tree and small typed readers check what they are given. A
 * reader that cannot accept a value calls Bad, whose exception FromJson catches and returns as
 * text, so the caller's record changes only once the whole text was accepted.
 */
#include "app/facility-save/SaveJson.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/items/ItemType.h"

namespace {

using Json = nlohmann::json;

// .NET's "G" format of the exact value with the given significant digits, rounding half away
// from zero.
std::string General(float f, int precision) {
    char exact[160];
    // Every float's decimal expansion has fewer than 120 significant digits.
    std::snprintf(exact, sizeof exact, "%.120e", static_cast<double>(std::fabs(f)));
    std::string digits;
    const char* p = exact;
    // Keeps the digits and skips the point; the loop stops on the e, so the signed exponent starts
    // at p + 1.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = std::atoi(p + 1);
    // The digits are exact, so the first dropped one alone decides the rounding.
    const bool roundUp = digits[precision] >= '5';
    digits.resize(precision);
    if (roundUp) {
        // The carry runs left through nines. With precision 7, 0.01f starts with seven nines and
        // then a 7, so all seven turn to zero and i ends at -1.
        int i = precision - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i < 0) {
            // The carry passed the top digit: 0000000 becomes 1000000 and the exponent goes from
            // -3 to -2, which prints as 0.01. Dropping the last zero keeps the length at
            // precision.
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = std::signbit(f) ? "-" : "";
    // Plain notation covers exponents from -4 to precision - 1: 0.0001 stays plain, 0.00001
    // becomes 1E-05, and with precision 7 ten million becomes 1E+07.
    if (exponent > -5 && exponent < precision) {
        if (exponent < 0) {
            out += "0." + std::string(-exponent - 1, '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            // The digits end at or before the units place: 1500 has digits 15 and exponent 3, so
            // two zeros are added.
            out += digits + std::string(exponent + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + e;
}

// Compares bits, not values, so text that loses even the last bit or the sign of a zero fails.
bool ReadsBack(const std::string& text, float f) {
    const float back = std::strtof(text.c_str(), nullptr);
    return std::memcmp(&back, &f, sizeof f) == 0;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; as unsigned they fall through and UTF-8 is copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04x", c);
                    out += u;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

// A kind without a name is written as a bare number, which Kind accepts back.
std::string TypeText(ItemType t) {
    for (const auto& [name, kind] : kItemTypeNames)
        if (kind == t) return Quote(name);
    return std::to_string(static_cast<int32_t>(t));
}

// Null and empty stay distinct, as null and [], because the reader turns them into different
// records. The caller adds the comma after the value.
void Map(std::string& out, const char* name,
         const std::optional<engine::OrderedMap<std::string, bool>>& nullable) {
    out += "  \"";
    out += name;
    out += "\": ";
    if (!nullable) {
        out += "null";
        return;
    }
    const engine::OrderedMap<std::string, bool>& map = *nullable;
    if (map.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    size_t i = 0;
    for (const auto& [key, value] : map) {
        out += "    [" + Quote(key) + ", " + (value ? "true" : "false") + "]";
        // i is raised before the test, so the last entry gets no comma.
        out += ++i < map.size() ? ",\n" : "\n";
    }
    out += "  ]";
}

// Builds a document but keeps each number's own text (as a binary value), so floats are parsed
// once, straight to 32 bits, as the peer does.
class NumberKeepingSax {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;
    std::string error;

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    // Integers arrive already parsed and are turned back into text, so that all numbers reach the
    // readers in one form.
    bool number_integer(number_integer_t v) { return Number(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) { return Number(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& text) { return Number(text); }
    bool string(string_t& v) { return Put(v); }
    bool binary(binary_t&) { return Put(nullptr); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    // Returning false stops the parse. Without this test the later value would silently replace
    // the earlier one in Place.
    bool key(string_t& k) {
        Json& object = *stack.back();
        if (object.contains(k)) {
            error = "the key \"" + k + "\" appears twice in one object";
            return false;
        }
        pendingKey = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) {
        error = "JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

private:
    // In the finished tree a binary value therefore means a number; is_number() would be false for
    // it.
    bool Number(const std::string& text) {
        return Put(Json::binary(std::vector<uint8_t>(text.begin(), text.end())));
    }
    // Puts the value where the parse stands (root, end of an array, or under the pending key) and
    // returns its address, which Open needs to make it the new innermost container.
    Json* Place(Json value) {
        if (stack.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // key() ran just before this value, so one pendingKey is enough: it is used up here before
        // a nested object can set its own.
        return &(parent[pendingKey] = std::move(value));
    }
    bool Put(Json value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json value) {
        stack.push_back(Place(std::move(value)));
        return true;
    }
    bool Close() {
        stack.pop_back();
        return true;
    }

    // The containers still open, innermost last. Values are added only to the innermost one, so
    // growing it cannot move another container on the stack.
    std::vector<Json*> stack;
    std::string pendingKey;
};

// Thrown with the reason a description cannot become a record.
struct BadDescription {
    std::string what;
};

[[noreturn]] void Bad(const std::string& what) {
    throw BadDescription{what};
}

// The value must be binary; Float and Kind test that before they call.
std::string NumberText(const Json& v) {
    const auto& b = v.get_binary();
    return std::string(b.begin(), b.end());
}

float Float(const Json& v, const char* name) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        // .NET's NaN has the sign bit set.
        if (s == "NaN") return -std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    if (!v.is_binary())
        Bad(std::string("positions.") + name +
            " must be a number or one of \"NaN\", \"Infinity\", \"-Infinity\"");
    const std::string text = NumberText(v);
    const float f = std::strtof(text.c_str(), nullptr);
    // Strings have returned by now, so infinity here means overflow, as with 1e39. A number too
    // small for a float, such as 1e-60, becomes zero and is accepted.
    if (std::isinf(f)) Bad(std::string("positions.") + name + " is out of the range of a float");
    return f;
}

bool Bool(const Json& v, const char* name) {
    if (!v.is_boolean()) Bad(std::string(name) + " must be true or false");
    return v.get<bool>();
}

// The reference points into the tree, so it is valid only as long as the parsed document is.
const std::string& String(const Json& v, const std::string& what) {
    if (!v.is_string()) Bad(what + " must be a string");
    return v.get_ref<const std::string&>();
}

// Takes an exact name or any whole 32-bit number, named or not, so whatever TypeText writes can be
// read.
ItemType Kind(const Json& v, size_t index) {
    const std::string what = "InventoryItems[" + std::to_string(index) + "].ItemType";
    if (v.is_string()) {
        const auto& name = v.get_ref<const std::string&>();
        for (const auto& [known, kind] : kItemTypeNames)
            if (name == known) return kind;
        Bad(what + ": unknown ItemType \"" + name + "\"");
    }
    if (v.is_binary()) {
        const std::string text = NumberText(v);
        char* end = nullptr;
        // strtoll reports overflow through errno and does not clear it on success, so an old error
        // would reject a good number.
        errno = 0;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        // The end test refuses 1.5, where parsing stops at the point; the range test refuses
        // 4294967296, which fits a long long but not 32 bits.
        if (errno == 0 && *end == '\0' && n >= std::numeric_limits<int32_t>::min() &&
            n <= std::numeric_limits<int32_t>::max())
            return static_cast<ItemType>(static_cast<int32_t>(n));
    }
    Bad(what + " must be an ItemType name or a 32-bit integer");
}

std::optional<std::vector<std::optional<StoredItem>>> Items(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_array()) Bad("InventoryItems must be an array of items or null");
    std::vector<std::optional<StoredItem>> items;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& item = v[i];
        const std::string what = "InventoryItems[" + std::to_string(i) + "]";
        if (item.is_null()) {
            // A null entry keeps its place, so the items after it keep their index.
            items.emplace_back();
            continue;
        }
        if (!item.is_object())
            Bad(what + " must be {\"Name\": STRING or null, \"ItemType\": KIND} or null");
        for (const auto& [key, _] : item.items())
            if (key != "Name" && key != "ItemType") Bad(what + ": unknown key \"" + key + "\"");
        // Must come before the lookups below: operator[] on a const object requires the key to
        // exist.
        if (!item.contains("Name") || !item.contains("ItemType"))
            Bad(what + " needs both \"Name\" and \"ItemType\"");
        const Json& name = item["Name"];
        std::optional<std::string> text;
        if (!name.is_null()) text = String(name, what + ".Name");
        items.push_back(StoredItem{std::move(text), Kind(item["ItemType"], i)});
    }
    return items;
}

std::optional<engine::OrderedMap<std::string, bool>> Map(const Json& v, const char* name) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_array()) Bad(std::string(name) + " must be an array of [KEY, BOOL] pairs or null");
    engine::OrderedMap<std::string, bool> map;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string what = std::string(name) + "[" + std::to_string(i) + "]";
        const Json& pair = v[i];
        // The size is tested before pair[1] is touched.
        if (!pair.is_array() || pair.size() != 2 || !pair[1].is_boolean())
            Bad(what + " must be a [KEY, BOOL] pair");
        const std::string& key = String(pair[0], what + " key");
        // Map keys are array elements here, so the parser's test for repeated object keys does not
        // see them; Add has to catch them.
        if (!map.Add(key, pair[1].get<bool>())) Bad(what + ": the key \"" + key + "\" twice");
    }
    return map;
}

}  // namespace

// NaN and the infinities must return before General, which indexes digits that their printed text
// does not have.
std::string SaveJson::FloatText(float f) {
    if (std::isnan(f)) return "\"NaN\"";
    if (std::isinf(f)) return f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    // With its fraction, -0.0 reaches number_float with its text intact, so FromJson gets the sign
    // back.
    if (f == 0) return std::signbit(f) ? "-0.0" : "0";
    // 0.1f reads back from 0.1. 16777216 gives 1.677722E+07 at 7 digits, which reads back as
    // 16777220, so the 9-digit form 16777216 is used.
    std::string text = General(f, 7);
    return ReadsBack(text, f) ? text : General(f, 9);
}

std::string SaveJson::ToJson(const SaveData& data) {
    return ToJson(SaveRecord::From(data));
}

std::string SaveJson::ToJson(const SaveRecord& data) {
    std::string out = "{\n";
    out += "  \"positions\": {\"x\": " + FloatText(data.positions.x) +
           ", \"y\": " + FloatText(data.positions.y) + ", \"z\": " + FloatText(data.positions.z) +
           "},\n";
    // The comma is part of each line because InventoryItems follows the last flag even when it is
    // null.
    const auto flag = [&](const char* name, bool v) {
        out += "  \"";
        out += name;
        out += "\": ";
        out += v ? "true,\n" : "false,\n";
    };
    flag("isMessageAudio", data.isMessageAudio);
    flag("isFirstStart", data.isFirstStart);
    flag("IsNeedMessageGenerator", data.IsNeedMessageGenerator);
    flag("IsNeedMessageDoor", data.IsNeedMessageDoor);
    out += "  \"InventoryItems\": ";
    if (!data.InventoryItems) {
        out += "null";
    } else if (data.InventoryItems->empty()) {
        out += "[]";
    } else {
        out += "[\n";
        const auto& items = *data.InventoryItems;
        for (size_t i = 0; i < items.size(); ++i) {
            out += "    ";
            // A missing item is written as null, while an item without a name is an object whose
            // Name is null.
            if (const std::optional<StoredItem>& item = items[i])
                out += "{\"Name\": " + (item->Name ? Quote(*item->Name) : "null") +
                       ", \"ItemType\": " + TypeText(item->ItemType) + "}";
            else
                out += "null";
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += "  ]";
    }
    out += ",\n";
    Map(out, "QuestItems", data.QuestItems);
    out += ",\n";
    Map(out, "GeneratorItems", data.GeneratorItems);
    out += "\n}\n";
    return out;
}

std::string SaveJson::FromJson(std::string_view text, SaveRecord& data) {
    NumberKeepingSax sax;
    if (!Json::sax_parse(text.begin(), text.end(), &sax))
        return sax.error.empty() ? "not valid JSON" : sax.error;
    const Json& root = sax.root;
    try {
        if (!root.is_object()) Bad("the top level must be an object");
        // Starts from a fresh record, so keys left out get its defaults and not what the caller's
        // record held.
        SaveRecord record;
        // The library keeps object keys sorted, so with several bad keys the reported one is the
        // first in sort order, not in the text.
        for (const auto& [key, value] : root.items()) {
            // The value is ignored whatever its type, though it still had to parse.
            if (key == "comment") continue;
            if (key == "positions") {
                if (!value.is_object()) Bad("positions must be an object with x, y, z");
                for (const auto& [axis, _] : value.items())
                    if (axis != "x" && axis != "y" && axis != "z")
                        Bad("unknown key \"" + axis + "\" in positions");
                if (value.contains("x")) record.positions.x = Float(value["x"], "x");
                if (value.contains("y")) record.positions.y = Float(value["y"], "y");
                if (value.contains("z")) record.positions.z = Float(value["z"], "z");
            } else if (key == "isMessageAudio") {
                record.isMessageAudio = Bool(value, "isMessageAudio");
            } else if (key == "isFirstStart") {
                record.isFirstStart = Bool(value, "isFirstStart");
            } else if (key == "IsNeedMessageGenerator") {
                record.IsNeedMessageGenerator = Bool(value, "IsNeedMessageGenerator");
            } else if (key == "IsNeedMessageDoor") {
                record.IsNeedMessageDoor = Bool(value, "IsNeedMessageDoor");
            } else if (key == "InventoryItems") {
                record.InventoryItems = Items(value);
            } else if (key == "QuestItems") {
                record.QuestItems = Map(value, "QuestItems");
            } else if (key == "GeneratorItems") {
                record.GeneratorItems = Map(value, "GeneratorItems");
            } else if (key == "build") {
                Bad("\"build\" is not supported: saves are written the way the game writes them");
            } else {
                Bad("unknown key \"" + key + "\"");
            }
        }
        // Reached only when no reader threw; on failure the caller's record is untouched.
        data = std::move(record);
    } catch (const BadDescription& e) {
        return e.what;
    }
    return "";
}
