#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Small persistent key-value settings (the look sensitivity), kept in the config folder as
// prefs.json and written whole on every change.
class PlayerPrefs {
public:
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetFloat(std::string_view key, float value);
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // Reloads from a file (tests point this at a scratch folder).
    static void UseFile(std::filesystem::path file);
};

}  // namespace engine
