// The main of every test program: ctest runs the tests in parallel, each in its own process,
// so each process gets its own temporary folder and no two tests ever share a scratch file.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char** argv) {
    const auto base = std::filesystem::temp_directory_path();
    std::filesystem::path own;
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && own.empty(); ++attempt) {
        auto candidate =
            base / ("facility-tests-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        if (std::filesystem::create_directory(candidate)) own = candidate;
    }
    if (!own.empty()) ::setenv("TMPDIR", own.c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code error;
    if (!own.empty()) std::filesystem::remove_all(own, error);
    return result;
}
