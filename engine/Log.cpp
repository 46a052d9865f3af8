/*
 * Sends log lines to stderr or into a capture, under one mutex. Info, Warning and Error end in
 * Write, which hands the line to the newest capture if there is one, and otherwise prints it if
 * its level reaches the minimum. Captures form a stack linked through previous, so they must be
 * destroyed in the reverse order of their construction.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    Log::Capture* capture = nullptr;
    LogLevel minimum = LogLevel::Info;
};

// Built on first use, so a line logged while another file's statics are being constructed finds it
// ready.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    bool print = true;
    // A capture stores lines of any level, and its echo flag alone decides about printing; the
    // minimum level has no say.
    if (state.capture) {
        state.capture->lines.push_back({level, std::string(text)});
        print = state.capture->echo;
    } else {
        print = level >= state.minimum;
    }
    if (!print) return;
    // Every printed line names its level, so a player can tell a diagnostic from a message.
    std::fprintf(stderr, "%s: %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

// An outer capture does not receive the lines logged while an inner one lives.
Log::Capture::Capture(bool echo) : echo(echo) {
    std::lock_guard lock(State().mutex);
    previous = State().capture;
    State().capture = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(State().mutex);
    State().capture = previous;
}

std::vector<std::string> Log::Capture::Texts() const {
    std::vector<std::string> texts;
    for (const LogLine& line : lines) texts.push_back(line.text);
    return texts;
}

std::vector<std::string> Log::Capture::Texts(LogLevel level) const {
    std::vector<std::string> texts;
    for (const LogLine& line : lines)
        if (line.level == level) texts.push_back(line.text);
    return texts;
}

bool Log::Capture::Contains(std::string_view text) const {
    for (const LogLine& line : lines)
        if (line.text == text) return true;
    return false;
}

}  // namespace engine
