#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// A text file of the content (language tables and the like).
struct TextAsset {
    std::string path;  // content path, "lang/en.xml"
    std::string text;
};

// A picture of the content. Pixels are decoded on first use; a file that is missing or cannot
// be decoded gives a magenta placeholder and one warning naming it.
class Sprite {
public:
    explicit Sprite(std::string contentPath, std::filesystem::path file);
    // A picture decoded already (one a model file holds): `rgba` is width * height * 4 bytes.
    Sprite(std::string contentPath, int width, int height, std::vector<unsigned char> rgba);
    const std::string& path() const { return contentPath; }
    int width() const;
    int height() const;
    // RGBA8, rows from the top.
    const std::vector<unsigned char>& Pixels() const;

private:
    void Decode() const;
    std::string contentPath;
    std::filesystem::path file;
    mutable std::once_flag decoded;
    mutable int w = 0;
    mutable int h = 0;
    mutable std::vector<unsigned char> pixels;
};

// How each type of asset is read from its file. Each library's registration function adds the
// loaders of its types; text assets and sprites are built in.
class AssetLoaders {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::filesystem::path& file,
                                                       const std::string& contentPath)>;

    static AssetLoaders& Instance();

    template <typename T>
    void RegisterLoader(
        std::function<std::shared_ptr<T>(const std::filesystem::path&, const std::string&)>
            loader) {
        loaders[typeid(T)] = [loader](const std::filesystem::path& f, const std::string& p) {
            return std::static_pointer_cast<void>(loader(f, p));
        };
    }
    // nullptr when no library registered one.
    const Loader* Find(std::type_index type) const;

private:
    AssetLoaders();
    std::unordered_map<std::type_index, Loader> loaders;
};

// One runtime's assets: loaded by path (relative to its content folder) once each and shared.
// Reflected plain types (item definitions) load from JSON through their fields without a loader
// of their own.
class AssetDatabase {
public:
    // Made by each runtime (Runtime::assets()) for its content folder.
    explicit AssetDatabase(std::filesystem::path contentRoot);

    bool HasLoader(std::type_index type) const { return AssetLoaders::Instance().Find(type); }

    // Throws ContentError when the file is missing or cannot be read.
    template <typename T>
    std::shared_ptr<T> Load(std::string_view contentPath) {
        return std::static_pointer_cast<T>(LoadAny(typeid(T), contentPath));
    }
    std::shared_ptr<void> LoadAny(std::type_index type, std::string_view contentPath);
    // For reflected plain types: builds one from its JSON file.
    std::shared_ptr<void> LoadReflected(
        std::type_index type, std::string_view contentPath,
        const std::function<std::shared_ptr<void>(const std::string& text,
                                                  const std::string& path)>& build);

    std::filesystem::path Resolve(std::string_view contentPath) const;
    // Forgets every cached asset, so files changed on disk are read again.
    void Clear();

private:
    std::filesystem::path root;
    std::unordered_map<std::string, std::shared_ptr<void>> cache;  // "type|path"
};

// Reads a whole file; throws ContentError naming it when it cannot.
std::string ReadContentFile(const std::filesystem::path& file, std::string_view contentPath);

}  // namespace engine
