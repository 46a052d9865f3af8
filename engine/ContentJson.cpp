#include "engine/ContentJson.h"

#include "engine/ContentError.h"

namespace engine {

nlohmann::json ParseContentJson(const std::string& text, const std::string& file) {
    // Refused while parsing, before anything that walks the tree (copies, builders, readers of
    // fields) could recurse as deep as the file goes.
    const auto bounded = [&file](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxContentDepth)
            throw ContentError(file + ": nested more than " + std::to_string(kMaxContentDepth) +
                               " levels deep");
        return true;
    };
    try {
        return nlohmann::json::parse(text, bounded);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number no double holds (1e999), found while parsing.
        throw ContentError(file + ": not valid JSON: " + e.what());
    }
}

}  // namespace engine
