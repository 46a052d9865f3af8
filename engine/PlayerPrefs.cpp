/*
 * Keeps settings as one JSON object in memory and mirrors it to a file. The calls reach the single
 * Store through Ready, which loads prefs.json on first use, except UseFile, which loads the file
 * it is given. Reads are answered from memory, while setters, deletes and Save go on to Persist,
 * which rewrites the whole file with the store's mutex held. A failed save is logged, not
 * returned, so a caller cannot tell from a setter whether its value reached the disk.
 */
#include "engine/PlayerPrefs.h"

#include <unistd.h>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/files/FileReplace.h"

namespace engine {
namespace {

struct Store {
    std::mutex mutex;
    std::optional<std::filesystem::path> file;  // empty until first use
    nlohmann::json values = nlohmann::json::object();
};

Store& TheStore() {
    static Store store;
    return store;
}

void LoadFrom(Store& store, const std::filesystem::path& file) {
    // Set before anything can fail, so a missing or broken file still becomes the place the next
    // save writes to.
    store.file = file;
    store.values = nlohmann::json::object();
    std::ifstream in(file);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    try {
        // Parsed into a local first: on a failure the store keeps the empty object set above.
        // Anything but an object is turned down too, since looking values up by key needs one.
        auto parsed = nlohmann::json::parse(text.str());
        if (parsed.is_object())
            store.values = std::move(parsed);
        else
            Log::Warning("Preferences " + file.string() +
                         " are not a JSON object; starting afresh");
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("Preferences " + file.string() + " cannot be read (" + e.what() +
                     "); starting afresh");
    }
}

Store& Ready() {
    Store& store = TheStore();
    // Once UseFile has set a file, the default one is not loaded.
    if (!store.file) LoadFrom(store, Application::configPath() / "prefs.json");
    return store;
}

// Written whole through a temporary file, so a crash or a full disk never leaves half a file
// or an empty one behind: the old preferences stay unless the new ones are safely in place.
void Persist(Store& store) {
    const std::filesystem::path file = *store.file;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::string text = store.values.dump(2) + "\n";
    const FileReplaceResult written = ReplaceFile(
        file.string(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        "preferences");
    if (!written.replaced)
        Log::Error("Preferences were not saved, the previous ones stay: " + written.error);
    else if (!written.error.empty())
        Log::Warning("Preferences were saved, but a power cut could still undo it: " +
                     written.error);
}

// The fallback covers both a missing key and a value that does not convert, such as GetInt on a
// key that holds "abc".
template <typename T>
T Get(std::string_view key, T fallback) {
    Store& store = Ready();
    std::lock_guard lock(store.mutex);
    auto it = store.values.find(std::string(key));
    if (it == store.values.end()) return fallback;
    try {
        return it->template get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

template <typename T>
void Set(std::string_view key, T value) {
    Store& store = Ready();
    std::lock_guard lock(store.mutex);
    store.values[std::string(key)] = value;
    // Called under the lock; Persist must not lock the mutex itself, as std::mutex is not
    // recursive.
    Persist(store);
}

}  // namespace

float PlayerPrefs::GetFloat(std::string_view key, float d) {
    return Get<float>(key, d);
}
int PlayerPrefs::GetInt(std::string_view key, int d) {
    return Get<int>(key, d);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view d) {
    return Get<std::string>(key, std::string(d));
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store& store = Ready();
    std::lock_guard lock(store.mutex);
    return store.values.contains(std::string(key));
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& store = Ready();
    std::lock_guard lock(store.mutex);
    // Erasing an absent key does nothing, but the file is still rewritten.
    store.values.erase(std::string(key));
    Persist(store);
}

void PlayerPrefs::DeleteAll() {
    Store& store = Ready();
    std::lock_guard lock(store.mutex);
    store.values = nlohmann::json::object();
    Persist(store);
}

void PlayerPrefs::Save() {
    Store& store = Ready();
    std::lock_guard lock(store.mutex);
    Persist(store);
}

void PlayerPrefs::UseFile(std::filesystem::path file) {
    // TheStore rather than Ready, which would first load the default file for nothing.
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LoadFrom(store, file);
}

}  // namespace engine
