#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

enum class SystemLanguage {
    Unknown,
    English,
    Russian,
    German,
    French,
    Spanish,
    Italian,
    Ukrainian,
    Belarusian,
    Other
};

// Facts about the program and the player's machine: folders, language, quitting.
class Application {
public:
    // Settings from the command line (--data-dir, --lang); call before the first use.
    static void SetDataDirectory(std::filesystem::path folder);
    static void SetLanguageOverride(std::optional<std::string> languageCode);

    // The program's name the running runtime was given (RuntimeOptions::name).
    static std::string name();
    // The folder for the player's saves: --data-dir, else $XDG_DATA_HOME/<name>, else
    // ~/.local/share/<name>. Created on first use; no trailing separator.
    static std::string persistentDataPath();
    // The folder for preferences: $XDG_CONFIG_HOME/<name>, else ~/.config/<name>.
    static std::filesystem::path configPath();
    // From --lang, else the POSIX locale (LC_ALL, LC_MESSAGES, LANG).
    static SystemLanguage systemLanguage();
    // The language of a locale or language code, whatever its case; Other for a code not
    // known, Unknown for "C", "POSIX" or nothing.
    static SystemLanguage LanguageFromLocale(std::string_view locale);

    // Whether the game keeps running while its window is in the background (minimised or
    // without focus). Off by default: the frames then stop until the window is back.
    static bool runInBackground();
    static void SetRunInBackground(bool value);

    // Ends the program after the current frame.
    static void Quit();
};

}  // namespace engine
