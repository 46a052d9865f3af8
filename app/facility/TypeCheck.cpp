/*
 * Parses the scene files the caller names and then the JSON files of the templates folder, and
 * asks the scene builder which component types in each are unregistered. The findings gather in
 * one list, scenes in the caller's order and templates by name. Types must be registered before
 * the call, or their names come back as problems.
 */
#include "TypeCheck.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/SceneBuilder.h"

namespace {

void CheckFile(const std::filesystem::path& content, const std::string& path,
               std::vector<std::string>& problems) {
    nlohmann::json document;
    try {
        document = engine::ParseContentJson(engine::ReadContentFile(content / path, path), path);
    } catch (const engine::ContentError&) {
        return;  // reported with its reason when the file is loaded
    }
    for (const std::string& name : engine::SceneBuilder::UnregisteredTypes(document))
        problems.push_back(path + ": component type \"" + name +
                           "\" is not registered (its library is not linked, or its class is "
                           "missing from the library's registration function)");
}

}  // namespace

std::vector<std::string> UnregisteredContentTypes(const std::filesystem::path& content,
                                                  const std::vector<std::string>& scenes) {
    std::vector<std::string> problems;
    for (const std::string& scene : scenes)
        CheckFile(content, "scenes/" + scene + ".json", problems);
    // Given an error code, opening a folder that is absent does not throw but yields the end
    // iterator, so the loop runs zero times.
    std::error_code error;
    std::vector<std::string> templates;
    for (const auto& entry : std::filesystem::directory_iterator(content / "templates", error))
        if (entry.path().extension() == ".json")
            templates.push_back("templates/" + entry.path().filename().string());
    // Directory order is unspecified; sorting gives the same report on every machine.
    std::sort(templates.begin(), templates.end());
    for (const std::string& path : templates) CheckFile(content, path, problems);
    return problems;
}
