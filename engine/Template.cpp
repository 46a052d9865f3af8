/*
 * Reads a template file into a shared Template that holds its parsed object description, and
 * leaves the building of live objects to the current Runtime.
 */
#include "engine/Template.h"

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentJson.h"
#include "engine/Runtime.h"
#include "engine/SceneBuilder.h"

namespace engine {

// Only reads the template, so one loaded asset can serve many instances.
GameObject* Template::Instantiate(Transform* parent) const {
    return Runtime::Current().Instantiate(*this, parent);
}

void RegisterTemplateLoader() {
    AssetLoaders::Instance().RegisterLoader<Template>(
        [](const std::filesystem::path& file, const std::string& contentPath) {
            auto asset = std::make_shared<Template>();
            asset->path = contentPath;
            asset->root =
                ContentDocument(ParseContentJson(ReadContentFile(file, contentPath), contentPath));
            return asset;
        });
}

}  // namespace engine
