/*
 * Creates a randomly named folder under the system's temporary directory, takes files through
 * chainable Write calls and removes everything on destruction.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A throwaway content folder for a test's scene, item and table files.
class TempContent {
public:
    TempContent() {
        std::random_device seed;
        root = std::filesystem::temp_directory_path() /
               ("facility-game-content-" + std::to_string(seed()));
        std::filesystem::create_directories(root);
    }
    ~TempContent() {
        // The error code overload reports a failed removal here instead of throwing from the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    // A copy would delete the same folder a second time.
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    TempContent& Write(const std::string& path, const std::string& text) {
        const auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return *this;
    }
    std::filesystem::path root;
};
