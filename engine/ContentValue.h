#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

// One value of a content file (JSON) as fields read it, without the JSON library's header: a
// view of a value owned elsewhere (a parsed file, or a ContentDocument).
class ContentValue {
public:
    // Implicit, so code holding the library's values passes them straight in.
    ContentValue(const nlohmann::json& value) : value(&value) {}

    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsInteger() const;   // signed or unsigned whole number
    bool IsUnsigned() const;  // a whole number of no sign
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    bool AsBool() const;
    float AsFloat() const;
    double AsDouble() const;
    long long AsInteger() const;
    unsigned long long AsUnsigned() const;
    std::string AsString() const;

    // Arrays: the count and the i-th value (i below the count).
    size_t Size() const;
    ContentValue operator[](size_t index) const;
    // Objects: whether a key is there, and its value (null when it is not).
    bool Contains(std::string_view key) const;
    ContentValue operator[](std::string_view key) const;
    ContentValue operator[](const char* key) const { return (*this)[std::string_view(key)]; }

    // The value as written, for error messages ("1e40").
    std::string Dump() const;
    // "a string", "an array", … for error messages.
    std::string TypeName() const;

    // The library's value, for the few sources that include it.
    const nlohmann::json& Json() const { return *value; }

private:
    const nlohmann::json* value;
};

// A parsed piece of content kept whole without the JSON library's header (a scene's settings,
// a template's object, an animation key's stepped value). Copies share the one value, which
// never changes.
class ContentDocument {
public:
    ContentDocument() = default;  // an empty object
    explicit ContentDocument(nlohmann::json value);

    ContentValue value() const { return Json(); }
    const nlohmann::json& Json() const;

private:
    std::shared_ptr<const nlohmann::json> json;
};

}  // namespace engine
