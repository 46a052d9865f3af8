#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Content JSON is never nested this deep (the shipped files reach 16 levels); deeper files are
// refused rather than walked.
inline constexpr int kMaxContentDepth = 256;
// Parses a content file's text; throws ContentError naming `file` when it is not valid JSON or
// is nested deeper than kMaxContentDepth.
nlohmann::json ParseContentJson(const std::string& text, const std::string& file);
// "a string \"x\"", "an array", … for error messages.
std::string JsonTypeName(const nlohmann::json& value);

}  // namespace engine
