#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace engine::testing {

// A throwaway content folder for a test's build list, scenes, templates and asset files,
// removed with the object.
class ContentFolder {
public:
    ContentFolder() {
        std::random_device seed;
        root =
            std::filesystem::temp_directory_path() / ("engine-content-" + std::to_string(seed()));
        std::filesystem::create_directories(root);
    }
    ~ContentFolder() {
        if (root.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ContentFolder(ContentFolder&& other) noexcept : root(std::exchange(other.root, {})) {}
    ContentFolder& operator=(ContentFolder&&) = delete;
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    // Writes `text` to `path` below the root, making the folders on the way.
    ContentFolder& Write(const std::string& path, const std::string& text) {
        const auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return *this;
    }

    std::filesystem::path root;
};

}  // namespace engine::testing
