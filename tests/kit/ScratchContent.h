/*
 * Gives a test a randomly named folder under the system's temporary directory, filled through
 * chained Write calls and deleted with the object.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A content folder of a test's own: a build list, scenes and templates written as text.
class ScratchContent {
public:
    ScratchContent() {
        std::random_device seed;
        root = std::filesystem::temp_directory_path() /
               ("facility-kit-content-" + std::to_string(seed()));
        std::filesystem::create_directories(root);
    }
    ~ScratchContent() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would delete the same folder twice.
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    ScratchContent& Write(const std::string& path, const std::string& text) {
        const auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return.
        std::ofstream(file, std::ios::binary) << text;
        return *this;
    }

    std::filesystem::path root;
};
