/*
 * Creates a randomly named folder under the system's temporary directory, fills it through Write
 * and deletes it with the object.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A throwaway content folder for tests that need scene, template or asset files.
class ContentFolder {
public:
    ContentFolder() {
        std::random_device seed;
        root =
            std::filesystem::temp_directory_path() / ("facility-content-" + std::to_string(seed()));
        std::filesystem::create_directories(root);
    }
    ~ContentFolder() {
        // The error code overload reports failure without throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    // Creates missing parent folders, replaces an existing file and returns the folder for
    // chaining.
    ContentFolder& Write(const std::string& path, const std::string& text) {
        const auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return *this;
    }
    std::filesystem::path root;
};
