/*
 * Turns the program's arguments into a CommandLine. Parse walks the list once, matches each option
 * by its exact name, and hands values that have a restricted form to small parsers that check
 * them. Bad input of any kind checked here leaves as std::invalid_argument with a message naming
 * the option, so the caller never gets a half-filled result.
 */
#include "CommandLine.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

int ParseCount(const std::string& flag, const std::string& text) {
    size_t used = 0;
    // Empty text makes stol throw, leaving used at 0, which equals the text's size; the -1 is what
    // then gets it rejected.
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stol stops at the first foreign character, so 12x gives used 2 against size 3. The upper
    // bound keeps the result within an int.
    if (used != text.size() || value < 0 || value > 100000000)
        throw std::invalid_argument(flag + " takes a whole number of frames, not \"" + text + "\"");
    return static_cast<int>(value);
}

std::string ParseQuality(const std::string& flag, const std::string& text) {
    if (text != "low" && text != "medium" && text != "high")
        throw std::invalid_argument(flag + " takes low, medium or high, not \"" + text + "\"");
    return text;
}

// The number the whole of `text` spells, or NaN.
float ParseFloat(const std::string& text) {
    size_t used = 0;
    // Stays NaN when stof throws, so empty text, whose size also equals used, still yields NaN.
    float value = std::numeric_limits<float>::quiet_NaN();
    try {
        value = std::stof(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    return used == text.size() ? value : std::numeric_limits<float>::quiet_NaN();
}

float ParseScale(const std::string& flag, const std::string& text) {
    // 0 stands for automatic. It cannot clash with a typed value, since a literal 0 is below the
    // accepted range.
    if (text == "auto") return 0;
    const float value = ParseFloat(text);
    // Written as a negated range because comparisons with NaN are false: text that is no number
    // fails here too.
    if (!(value >= 0.5f && value <= 1.0f))
        throw std::invalid_argument(flag + " takes a scale from 0.5 to 1 or \"auto\", not \"" +
                                    text + "\"");
    return value;
}

float ParseSeconds(const std::string& flag, const std::string& text) {
    const float value = ParseFloat(text);
    // The same negated form as in ParseScale, so NaN and infinity are refused.
    if (!(value >= 0 && value <= 3600))
        throw std::invalid_argument(flag + " takes seconds from 0 to 3600, not \"" + text + "\"");
    return value;
}

std::vector<std::string> SplitLevels(const std::string& flag, const std::string& text) {
    std::vector<std::string> levels;
    // Runs while at equals the size too, so text after the last comma counts even if empty. For
    // low,high the pieces start at 0 and 4; then at becomes 9 and the loop ends.
    for (size_t at = 0; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        levels.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    // Only the number of pieces is checked; the names are passed on as written.
    if (levels.size() < 2)
        throw std::invalid_argument(flag + " takes two or more quality levels split by commas");
    return levels;
}

}  // namespace

const char* CommandLine::Usage() {
    return "usage: facility [--headless] [--frames N] [--script FILE] [--content DIR]\n"
           "                [--data-dir DIR] [--lang CODE] [--scene NAME] [--screenshot PATH]\n"
           "                [--mute] [--fullscreen] [--seed N] [--quiet] [--check-content]\n"
           "                [--fps-report] [--quality low|medium|high] [--render-scale S|auto]\n"
           "                [--debug-ai] [--no-ads] [--ad-delay SECONDS] [--ad-fail]\n"
           "                [--gles] [--fps-ab LEVEL,LEVEL...]\n";
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args,
                               std::filesystem::path defaultContent) {
    CommandLine line;
    // Set before the loop so that --content can replace it.
    line.content = std::move(defaultContent);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances i past the value, so the loop does not read it as an option. It must be called
        // only by options that take one. arg still refers to the option itself, which the messages
        // need.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--headless")
            line.headless = true;
        else if (arg == "--frames")
            line.frames = ParseCount(arg, value());
        else if (arg == "--content")
            line.content = value();
        else if (arg == "--data-dir")
            line.dataDirectory = value();
        else if (arg == "--lang")
            line.language = value();
        else if (arg == "--scene")
            line.scene = value();
        else if (arg == "--script")
            line.script = value();
        else if (arg == "--screenshot")
            line.screenshot = value();
        else if (arg == "--seed")
            line.seed = static_cast<unsigned>(ParseCount(arg, value()));
        else if (arg == "--mute")
            line.mute = true;
        else if (arg == "--fullscreen")
            line.fullscreen = true;
        else if (arg == "--check-content")
            line.checkContent = true;
        else if (arg == "--gles")
            line.gles = true;
        else if (arg == "--fps-report")
            line.fpsReport = true;
        else if (arg == "--quality")
            line.quality = ParseQuality(arg, value());
        else if (arg == "--render-scale")
            line.renderScale = ParseScale(arg, value());
        else if (arg == "--fps-ab")
            line.fpsAb = SplitLevels(arg, value());
        else if (arg == "--quiet")
            line.quiet = true;
        else if (arg == "--debug-ai")
            line.debugAi = true;
        else if (arg == "--no-ads")
            line.noAds = true;
        else if (arg == "--ad-delay")
            line.adLoadDelay = ParseSeconds(arg, value());
        else if (arg == "--ad-fail")
            line.adLoadFail = true;
        else if (arg == "--help" || arg == "-h")
            line.help = true;
        else
            throw std::invalid_argument("unknown option \"" + arg + "\"");
    }
    // Help does not end the loop early, so a bad option after --help still throws. When an option
    // is repeated, the last value wins.
    return line;
}
