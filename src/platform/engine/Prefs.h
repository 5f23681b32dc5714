#pragma once

#include "platform/files/Folder.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform::Runtime {

using PrefValue = std::variant<int, float, std::string>;

// Storage behind PlayerPrefs. Thread-safe implementations.
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual std::optional<PrefValue> Get(std::string_view key) const = 0;
    virtual void Set(std::string_view key, PrefValue value) = 0;
    virtual void Delete(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes pending changes (file stores write on every change already).
    virtual void Save() {}
};

// For tests: nothing reaches the disk.
class MemoryPrefsStore final : public PrefsStore {
public:
    std::optional<PrefValue> Get(std::string_view key) const override;
    void Set(std::string_view key, PrefValue value) override;
    void Delete(std::string_view key) override;
    void DeleteAll() override;

private:
    mutable std::mutex mutex;
    std::map<std::string, PrefValue, std::less<>> values;
};

// One JSON file, a flat object of key to value. Every change is written at once and atomically: a
// temporary file in the same folder (created exclusively under a name nobody can plant in advance),
// flushed to disk (fsync), then renamed over the old one, so a crash or kill leaves the old or the
// new file, never a torn one; temporary files that killed writers left behind are removed at start.
// A file that cannot be read as prefs, whole or in part, is reported once (error) and set aside as
// "<file>.bad"; the values that could be read are kept and saved at once. A file larger than
// MaxFileBytes is not read but set aside the same way; a FIFO or other non-regular file is not
// opened; with a folder in the file's place the values live in memory only (said once). The file
// is written one key per line, or in one line where that form would pass MaxFileBytes, so every
// file that loads can be saved again. A failed write, or one that would exceed MaxFileBytes, is
// logged and the values stay in memory.
class FilePrefsStore final : public PrefsStore {
public:
    // Far more than a few settings need.
    static constexpr std::size_t MaxFileBytes = 1u << 20;

    // `written`, when set, is called after each write that reached the file (with the store's lock
    // held: it must not use the store), for a player whose files need a further step to be kept
    // (the browser copies its data folder to IndexedDB).
    explicit FilePrefsStore(std::filesystem::path path, std::function<void()> written = {});

    std::optional<PrefValue> Get(std::string_view key) const override;
    void Set(std::string_view key, PrefValue value) override;
    void Delete(std::string_view key) override;
    void DeleteAll() override;
    void Save() override;

    const std::filesystem::path& Path() const { return path; }
    // Default location: $ZIMBLE_PREFS if set, else $XDG_DATA_HOME (or ~/.local/share)
    // /<application id>/prefs.json. Characters of the id other than letters, digits, '.', '-' and
    // '_' are replaced by '_' so the id cannot leave the data folder.
    static std::filesystem::path DefaultPath(std::string_view applicationIdentifier);

private:
    void Load();
    Files::Folder OpenFolder(bool create, std::string& problem) const;
    bool WriteLocked();

    std::filesystem::path path;
    std::function<void()> written;
    mutable std::mutex mutex;
    std::map<std::string, PrefValue, std::less<>> values;
    bool inMemoryOnly = false; // a folder stands where the file goes
    Files::Folder folder;      // the file's, once it is there
};

// Stored preferences by key. Reading a key stored with another kind gives the default. The store
// is process-wide; it starts as a MemoryPrefsStore until the player (or a test) sets one.
class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    static void SetStore(std::shared_ptr<PrefsStore> store);
    static std::shared_ptr<PrefsStore> Store();
};

} // namespace Platform::Runtime
