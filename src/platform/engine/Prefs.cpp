#include "platform/engine/Prefs.h"

#include "platform/engine/CheckedNarrow.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"
#include "platform/engine/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Runtime {

// ---- MemoryPrefsStore ------------------------------------------------------------------------

std::optional<PrefValue> MemoryPrefsStore::Get(std::string_view key) const {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second;
}

void MemoryPrefsStore::Set(std::string_view key, PrefValue value) {
    std::lock_guard lock(mutex);
    values.insert_or_assign(std::string(key), std::move(value));
}

void MemoryPrefsStore::Delete(std::string_view key) {
    std::lock_guard lock(mutex);
    if (auto it = values.find(key); it != values.end()) {
        values.erase(it);
    }
}

void MemoryPrefsStore::DeleteAll() {
    std::lock_guard lock(mutex);
    values.clear();
}

// ---- FilePrefsStore --------------------------------------------------------------------------

namespace {

// The file is one flat JSON object of key -> value: integers without a decimal point, floats
// always with one (or an exponent), texts as strings. JSON has no NaN or infinities: those floats
// are stored as {"float": "NaN" | "Infinity" | "-Infinity"}.
nlohmann::json FloatToJson(float value) {
    if (std::isnan(value)) {
        return {{"float", "NaN"}};
    }
    if (std::isinf(value)) {
        return {{"float", value > 0 ? "Infinity" : "-Infinity"}};
    }
    return static_cast<double>(value);
}

std::optional<float> NonFiniteFromJson(const nlohmann::json& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains("float") || !value["float"].is_string()) {
        return std::nullopt;
    }
    const auto text = value["float"].get<std::string>();
    if (text == "NaN") {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (text == "Infinity") {
        return std::numeric_limits<float>::infinity();
    }
    if (text == "-Infinity") {
        return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// Parses the prefs document; an empty text on success, else why it is unreadable.
std::string Parse(const std::string& text, std::map<std::string, PrefValue, std::less<>>& out) {
    if (!IsWithinJsonDepth(text)) {
        return "malformed JSON: " + JsonDepthProblem();
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        return std::string("malformed JSON: ") + e.what();
    }
    if (!json.is_object()) {
        return "the top level is not an object";
    }
    std::map<std::string, PrefValue, std::less<>> values;
    for (const auto& [key, v] : json.items()) {
        if (v.is_number_integer()) {
            if ((v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) ||
                (!v.is_number_unsigned() && !std::in_range<int>(v.get<std::int64_t>()))) {
                return "\"" + key + "\" is not a 32-bit integer";
            }
            values.insert_or_assign(key, PrefValue(static_cast<int>(v.get<std::int64_t>())));
        } else if (v.is_number_float()) {
            const auto f = CheckedNarrow<float>(v.get<double>());
            if (!f) {
                return "\"" + key + "\" is beyond the float range";
            }
            values.insert_or_assign(key, PrefValue(*f));
        } else if (v.is_string()) {
            values.insert_or_assign(key, PrefValue(v.get<std::string>()));
        } else if (auto f = NonFiniteFromJson(v)) {
            values.insert_or_assign(key, PrefValue(*f));
        } else {
            return "\"" + key + "\" is not an integer, a float or a text";
        }
    }
    out = std::move(values);
    return {};
}

std::string Serialize(const std::map<std::string, PrefValue, std::less<>>& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) {
            doc[key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            doc[key] = FloatToJson(*f);
        } else {
            doc[key] = std::get<std::string>(value);
        }
    }
    // Invalid UTF-8 in keys or texts is replaced rather than failing the whole write.
    return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::atomic<unsigned> tempCounter{0};

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FilePrefsStore::FilePrefsStore(std::filesystem::path path_, std::function<void()> written_)
    : path(std::move(path_)), written(std::move(written_)) {
    Load();
}

void FilePrefsStore::Load() {
    RemoveStaleTemporaries();
    auto read = RegularFile::Read(path, MaxFileBytes);
    switch (read.Status) {
    case RegularFile::ReadStatus::Missing:
        return; // first run
    case RegularFile::ReadStatus::TooLarge: {
        auto aside = path;
        aside += ".bad";
        std::error_code error;
        std::filesystem::rename(path, aside, error);
        Log::Error("Prefs file '" + path.string() + "' " + read.Problem +
                   (error ? "" : "; set aside as '" + aside.string() + "'") +
                   "; starting with empty preferences.");
        return;
    }
    case RegularFile::ReadStatus::Failed: {
        // No rename can put a file where a folder stands: saving would only fail, save after save.
        std::error_code error;
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory) {
            inMemoryOnly = true;
            Log::Warning("Prefs file '" + path.string() +
                         "' is a folder; starting with empty preferences, which will not be kept this run.");
            return;
        }
        Log::Warning("Prefs file '" + path.string() + "' " + read.Problem +
                     "; starting with empty preferences, the file will be replaced on the next save.");
        return;
    }
    case RegularFile::ReadStatus::Read:
        break;
    }
    std::string why = Parse(read.Text, values);
    if (!why.empty()) {
        values.clear();
        Log::Error("Prefs file '" + path.string() + "' is corrupt (" + why +
                   "); starting with empty preferences, the file will be replaced on the next save.");
    }
}

void FilePrefsStore::RemoveStaleTemporaries() {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        // <name>.tmp-<writer's pid>-<n>, as WriteLocked names them.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        pid_t writer = 0;
        const auto [afterPid, parsed] = std::from_chars(rest.data(), rest.data() + rest.size(), writer);
        unsigned counter = 0;
        if (parsed != std::errc{} || writer <= 0 || afterPid == rest.data() + rest.size() ||
            *afterPid != '-' ||
            std::from_chars(afterPid + 1, rest.data() + rest.size(), counter).ptr !=
                rest.data() + rest.size()) {
            continue;
        }
        // A writer still running (this process included, whose other stores may be saving) keeps its file.
        if (writer == ::getpid() || ::kill(writer, 0) == 0 || errno == EPERM) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

bool FilePrefsStore::WriteLocked() {
    if (inMemoryOnly) {
        return false; // said once, at load
    }
    const std::string data = Serialize(values);
    if (data.size() > MaxFileBytes) {
        // A file the next start would refuse must not replace one it can read.
        Log::Error("Prefs: not saved, '" + path.string() + "' would be larger than " +
                   std::to_string(MaxFileBytes) + " bytes");
        return false;
    }
    const auto dir = path.parent_path();
    auto temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter.fetch_add(1));
    const auto openTemp = [&temp] {
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    };
    int fd = openTemp();
    // The folder is made only when it is missing, not looked up on every write.
    if (fd < 0 && errno == ENOENT && !dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        fd = openTemp();
    }
    if (fd < 0) {
        Log::Error("Prefs: can't write '" + temp.string() + "': " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Prefs: can't save '" + path.string() + "': " + std::strerror(savedErrno));
        return false;
    }
    // Make the rename itself durable.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (written) {
        written();
    }
    return true;
}

std::optional<PrefValue> FilePrefsStore::Get(std::string_view key) const {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second;
}

void FilePrefsStore::Set(std::string_view key, PrefValue value) {
    std::lock_guard lock(mutex);
    values.insert_or_assign(std::string(key), std::move(value));
    WriteLocked();
}

void FilePrefsStore::Delete(std::string_view key) {
    std::lock_guard lock(mutex);
    if (auto it = values.find(key); it != values.end()) {
        values.erase(it);
        WriteLocked();
    }
}

void FilePrefsStore::DeleteAll() {
    std::lock_guard lock(mutex);
    values.clear();
    WriteLocked();
}

void FilePrefsStore::Save() {
    std::lock_guard lock(mutex);
    WriteLocked();
}

std::filesystem::path FilePrefsStore::DefaultPath(std::string_view applicationIdentifier) {
    if (const char* overridePath = std::getenv("ZIMBLE_PREFS"); overridePath && *overridePath) {
        return overridePath;
    }
    std::string folder;
    for (char c : applicationIdentifier) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
        folder += safe ? c : '_';
    }
    if (folder.empty() || folder == "." || folder == "..") {
        folder = "zimble";
    }
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / folder / "prefs.json";
}

// ---- PlayerPrefs -----------------------------------------------------------------------------

namespace {
std::mutex storeMutex;
std::shared_ptr<PrefsStore>& StoreSlot() {
    static std::shared_ptr<PrefsStore> store = std::make_shared<MemoryPrefsStore>();
    return store;
}
std::shared_ptr<PrefsStore> CurrentStore() {
    std::lock_guard lock(storeMutex);
    return StoreSlot();
}
} // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    auto value = CurrentStore()->Get(key);
    const int* i = value ? std::get_if<int>(&*value) : nullptr;
    return i ? *i : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    CurrentStore()->Set(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    auto value = CurrentStore()->Get(key);
    const float* f = value ? std::get_if<float>(&*value) : nullptr;
    return f ? *f : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    CurrentStore()->Set(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto value = CurrentStore()->Get(key);
    const std::string* s = value ? std::get_if<std::string>(&*value) : nullptr;
    return s ? *s : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string value) {
    CurrentStore()->Set(key, std::move(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return CurrentStore()->Get(key).has_value();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    CurrentStore()->Delete(key);
}

void PlayerPrefs::DeleteAll() {
    CurrentStore()->DeleteAll();
}

void PlayerPrefs::Save() {
    CurrentStore()->Save();
}

void PlayerPrefs::SetStore(std::shared_ptr<PrefsStore> store) {
    std::lock_guard lock(storeMutex);
    StoreSlot() = store ? std::move(store) : std::make_shared<MemoryPrefsStore>();
}

std::shared_ptr<PrefsStore> PlayerPrefs::Store() {
    return CurrentStore();
}

} // namespace Platform::Runtime
