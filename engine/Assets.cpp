#include "engine/Assets.h"

#include <fstream>
#include <sstream>

#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/Picture.h"

namespace engine {

std::string ReadContentFile(const std::filesystem::path& file, std::string_view contentPath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw ContentError(std::string(contentPath) + ": file not found (" + file.string() + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ContentError(std::string(contentPath) + ": cannot be read (" + file.string() + ")");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw ContentError(std::string(contentPath) + ": read error (" + file.string() + ")");
    return text.str();
}

Sprite::Sprite(std::string contentPath, std::filesystem::path file)
    : contentPath(std::move(contentPath)), file(std::move(file)) {}

Sprite::Sprite(std::string contentPath, int width, int height, std::vector<unsigned char> rgba)
    : contentPath(std::move(contentPath)), w(width), h(height), pixels(std::move(rgba)) {
    std::call_once(decoded, [] {});
}

void Sprite::Decode() const {
    std::call_once(decoded, [this] {
        std::string error;
        if (auto picture = picture::DecodeFile(file, error)) {
            w = picture->width;
            h = picture->height;
            pixels = std::move(picture->rgba);
            return;
        }
        Log::Warning("Sprite \"" + contentPath + "\" cannot be shown (" + error +
                     "); showing a placeholder");
        w = h = 2;
        pixels.clear();
        for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {255, 0, 255, 255});
    });
}

int Sprite::width() const {
    Decode();
    return w;
}
int Sprite::height() const {
    Decode();
    return h;
}
const std::vector<unsigned char>& Sprite::Pixels() const {
    Decode();
    return pixels;
}

AssetLoaders& AssetLoaders::Instance() {
    static AssetLoaders loaders;
    return loaders;
}

AssetLoaders::AssetLoaders() {
    RegisterLoader<TextAsset>([](const std::filesystem::path& file, const std::string& path) {
        auto asset = std::make_shared<TextAsset>();
        asset->path = path;
        asset->text = ReadContentFile(file, path);
        return asset;
    });
    // A missing picture is not worth losing the scene over: it shows as the placeholder.
    RegisterLoader<Sprite>([](const std::filesystem::path& file, const std::string& path) {
        return std::make_shared<Sprite>(path, file);
    });
}

const AssetLoaders::Loader* AssetLoaders::Find(std::type_index type) const {
    const auto found = loaders.find(type);
    return found == loaders.end() ? nullptr : &found->second;
}

AssetDatabase::AssetDatabase(std::filesystem::path contentRoot) : root(std::move(contentRoot)) {}

std::filesystem::path AssetDatabase::Resolve(std::string_view contentPath) const {
    const std::filesystem::path relative(contentPath);
    if (relative.is_absolute() || contentPath.find("..") != std::string_view::npos)
        throw ContentError(std::string(contentPath) +
                           ": asset paths are relative to the content folder");
    return root / relative;
}

std::shared_ptr<void> AssetDatabase::LoadAny(std::type_index type, std::string_view contentPath) {
    const std::string key = std::string(type.name()) + "|" + std::string(contentPath);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const AssetLoaders::Loader* loader = AssetLoaders::Instance().Find(type);
    if (!loader)
        throw ContentError(std::string(contentPath) + ": no loader for this kind of asset");
    auto asset = (*loader)(Resolve(contentPath), std::string(contentPath));
    cache[key] = asset;
    return asset;
}

std::shared_ptr<void> AssetDatabase::LoadReflected(
    std::type_index type, std::string_view contentPath,
    const std::function<std::shared_ptr<void>(const std::string&, const std::string&)>& build) {
    const std::string key = std::string(type.name()) + "|" + std::string(contentPath);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const std::string path(contentPath);
    auto asset = build(ReadContentFile(Resolve(contentPath), path), path);
    cache[key] = asset;
    return asset;
}

void AssetDatabase::Clear() {
    cache.clear();
}

}  // namespace engine
