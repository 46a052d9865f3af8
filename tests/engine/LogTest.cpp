// What the log prints on the terminal: each line with its level; captures keep the bare text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Log.h"

namespace {

// Everything written to stderr while `write` runs.
template <typename Write>
std::string Stderr(Write write) {
    char path[] = "/tmp/facility-log-XXXXXX";
    const int file = mkstemp(path);
    EXPECT_GE(file, 0);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    write();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

TEST(Log, PrintedLinesNameTheirLevelAndCapturesKeepTheText) {
    EXPECT_EQ(Stderr([] {
                  engine::Log::Info("load");
                  engine::Log::Warning("deades");
                  engine::Log::Error("Saves: cannot load");
              }),
              "info: load\nwarning: deades\nerror: Saves: cannot load\n");

    engine::Log::Capture capture(/*echo=*/true);
    EXPECT_EQ(Stderr([] { engine::Log::Info("saved"); }), "info: saved\n");
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"saved"});
}

}  // namespace
