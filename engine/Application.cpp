#include "engine/Application.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

struct Settings {
    std::mutex mutex;
    std::filesystem::path dataDirectory;  // empty: the default
    std::optional<std::string> language;
    bool runInBackground = false;
};

Settings& TheSettings() {
    static Settings settings;
    return settings;
}

std::filesystem::path HomeFolder(const char* xdgVariable, const char* fallback) {
    if (const char* xdg = std::getenv(xdgVariable);
        xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / fallback;
}

}  // namespace

void Application::SetDataDirectory(std::filesystem::path folder) {
    std::lock_guard lock(TheSettings().mutex);
    TheSettings().dataDirectory = std::move(folder);
}

void Application::SetLanguageOverride(std::optional<std::string> languageCode) {
    std::lock_guard lock(TheSettings().mutex);
    TheSettings().language = std::move(languageCode);
}

std::string Application::name() {
    return Runtime::Exists() ? Runtime::Current().options().name : RuntimeOptions{}.name;
}

std::string Application::persistentDataPath() {
    std::filesystem::path folder;
    {
        std::lock_guard lock(TheSettings().mutex);
        folder = TheSettings().dataDirectory;
    }
    if (folder.empty()) folder = HomeFolder("XDG_DATA_HOME", ".local/share") / name();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        Log::Error("Cannot create the data folder " + folder.string() + ": " + error.message());
    std::string path = folder.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::filesystem::path Application::configPath() {
    return HomeFolder("XDG_CONFIG_HOME", ".config") / name();
}

SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    // "ru_RU.UTF-8", "ru", "en_GB", "C", "POSIX"; codes in any case ("RU").
    std::string code(locale.substr(0, locale.find_first_of("_.@-")));
    if (code != "C" && code != "POSIX")
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Entry {
        std::string_view code;
        SystemLanguage language;
    };
    static const Entry kCodes[] = {
        {"en", SystemLanguage::English},   {"ru", SystemLanguage::Russian},
        {"de", SystemLanguage::German},    {"fr", SystemLanguage::French},
        {"es", SystemLanguage::Spanish},   {"it", SystemLanguage::Italian},
        {"uk", SystemLanguage::Ukrainian}, {"be", SystemLanguage::Belarusian}};
    for (const Entry& e : kCodes)
        if (code == e.code) return e.language;
    if (code.empty() || code == "C" || code == "POSIX") return SystemLanguage::Unknown;
    return SystemLanguage::Other;
}

SystemLanguage Application::systemLanguage() {
    {
        std::lock_guard lock(TheSettings().mutex);
        if (TheSettings().language) return LanguageFromLocale(*TheSettings().language);
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return LanguageFromLocale(value);
    return SystemLanguage::Unknown;
}

bool Application::runInBackground() {
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    return settings.runInBackground;
}

void Application::SetRunInBackground(bool value) {
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    settings.runInBackground = value;
}

void Application::Quit() {
    if (Runtime::Exists()) Runtime::Current().Quit();
}

}  // namespace engine
