/*
 * Gives read-only access to parsed JSON by forwarding each query to the library value behind a
 * stored pointer. A view owns nothing, so the value must outlive it; ContentDocument shares
 * ownership of its value, which lasts as long as some copy does. The As functions throw the
 * library's type error on a kind that does not convert, so test with the Is functions first.
 */
#include "engine/ContentValue.h"

#include <nlohmann/json.hpp>

#include "engine/ContentJson.h"

namespace engine {

bool ContentValue::IsNull() const {
    return value->is_null();
}
bool ContentValue::IsBool() const {
    return value->is_boolean();
}
bool ContentValue::IsNumber() const {
    return value->is_number();
}
bool ContentValue::IsInteger() const {
    return value->is_number_integer();
}
bool ContentValue::IsUnsigned() const {
    return value->is_number_unsigned();
}
bool ContentValue::IsString() const {
    return value->is_string();
}
bool ContentValue::IsArray() const {
    return value->is_array();
}
bool ContentValue::IsObject() const {
    return value->is_object();
}

bool ContentValue::AsBool() const {
    return value->get<bool>();
}
float ContentValue::AsFloat() const {
    return value->get<float>();
}
double ContentValue::AsDouble() const {
    return value->get<double>();
}
// A fractional number is cut toward zero, 2.7 giving 2; check IsInteger where that matters.
long long ContentValue::AsInteger() const {
    return value->get<long long>();
}
unsigned long long ContentValue::AsUnsigned() const {
    return value->get<unsigned long long>();
}
std::string ContentValue::AsString() const {
    return value->get<std::string>();
}

size_t ContentValue::Size() const {
    return value->size();
}
ContentValue ContentValue::operator[](size_t index) const {
    return (*value)[index];
}
bool ContentValue::Contains(std::string_view key) const {
    return value->is_object() && value->contains(key);
}
ContentValue ContentValue::operator[](std::string_view key) const {
    // Static because the returned view keeps its address. Looking up a key in that null gives null
    // again, so chained lookups need no checks.
    static const nlohmann::json kNull;
    if (!value->is_object()) return kNull;
    const auto found = value->find(key);
    return found == value->end() ? ContentValue(kNull) : ContentValue(*found);
}

std::string ContentValue::Dump() const {
    return value->dump();
}
std::string ContentValue::TypeName() const {
    return JsonTypeName(*value);
}

ContentDocument::ContentDocument(nlohmann::json value)
    : json(std::make_shared<const nlohmann::json>(std::move(value))) {}

const nlohmann::json& ContentDocument::Json() const {
    // Stands in for a default-constructed document, which holds no pointer.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    return json ? *json : kEmpty;
}

}  // namespace engine
