#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The runtime's log: plain lines, one level each. Lines go to stderr as "LEVEL: text" ("info: ",
// "warning: ", "error: ") unless a capture is installed; a capture keeps the texts as given.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // While a capture lives, every line is stored in it; `echo` also prints it.
    class Capture {
    public:
        explicit Capture(bool echo = false);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<LogLine>& Lines() const { return lines; }
        // The texts alone, in order, of every level or of one level.
        std::vector<std::string> Texts() const;
        std::vector<std::string> Texts(LogLevel level) const;
        bool Contains(std::string_view text) const;
        void Clear() { lines.clear(); }

    private:
        friend class Log;
        std::vector<LogLine> lines;
        bool echo;
        Capture* previous;
    };

    // Lines below this level are dropped when not captured (the game's --quiet).
    static void SetMinimumLevel(LogLevel level);
};

const char* ToString(LogLevel level);

}  // namespace engine
