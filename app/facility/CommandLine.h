#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What `facility` was asked to do.
struct CommandLine {
    bool headless = false;
    int frames = 0;  // 0: until the game quits (headless: 600 without a script)
    std::filesystem::path content;
    std::optional<std::filesystem::path> dataDirectory;
    std::optional<std::string> language;
    std::optional<std::string> scene;  // instead of the first scene of the build list
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
    std::optional<unsigned> seed;
    bool mute = false;
    bool fullscreen = false;
    bool checkContent = false;
    bool quiet = false;
    bool debugAi = false;                // the enemies' debug overlay from the start
    bool gles = false;                   // an OpenGL ES 3.0 context
    bool fpsReport = false;              // unpaced, one line of frame-time figures at the end
    std::optional<std::string> quality;  // "low", "medium", "high": this run only
    std::optional<float> renderScale;    // 0.5 to 1, or 0 (automatic): this run only
    // Quality levels (QualitySettings::ParseLevel's recipes) taking turns every 10 frames,
    // unpaced, each one's frame times printed at the end.
    std::vector<std::string> fpsAb;
    bool noAds = false;        // no ad network at all: nothing shows
    float adLoadDelay = 1.0f;  // seconds the local ad network takes to answer a load
    bool adLoadFail = false;   // the local ad network fails every load instead
    bool help = false;

    // Throws std::invalid_argument with a one-line message for a bad command line.
    static CommandLine Parse(const std::vector<std::string>& arguments,
                             std::filesystem::path defaultContent);
    static const char* Usage();
};
