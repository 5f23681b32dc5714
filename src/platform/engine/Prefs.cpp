#include "platform/engine/Prefs.h"

#include "platform/engine/CharConv.h"
#include "platform/engine/CheckedNarrow.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <signal.h>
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
    // Found first and erased by iterator: the transparent less<> lets find take a string_view,
    // while erasing by one needs C++23.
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
using Values = std::map<std::string, PrefValue, std::less<>>;

// Reads the document event by event, so that one value that is not a pref costs only its key and
// a fault in the text (invalid UTF-8, a lone surrogate, NaN) only what follows it.
class PrefsReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit PrefsReader(Values& values) : values(values) {}

    std::vector<std::string> Dropped; // keys whose values are not prefs, with why
    std::string Fault;                // why the text stopped being read, if it did

    bool null() override { return Other(); }
    bool boolean(bool) override { return Other(); }
    bool number_integer(number_integer_t value) override {
        if (!InValue()) {
            return Other();
        }
        return std::in_range<int>(value) ? Keep(static_cast<int>(value)) : Drop("is not a 32-bit integer");
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (!InValue()) {
            return Other();
        }
        return value <= static_cast<number_unsigned_t>(INT32_MAX) ? Keep(static_cast<int>(value))
                                                                  : Drop("is not a 32-bit integer");
    }
    bool number_float(number_float_t value, const string_t&) override {
        if (!InValue()) {
            return Other();
        }
        const auto f = std::isfinite(value) ? CheckedNarrow<float>(value) : std::nullopt;
        return f ? Keep(*f) : Drop("is beyond the float range");
    }
    bool string(string_t& value) override {
        if (InValue()) {
            return Keep(std::move(value));
        }
        if (depth == 2 && nestedKey == "float") {
            nestedText = std::move(value);
            nestedHasText = true;
            return true;
        }
        return Other();
    }
    bool binary(binary_t&) override { return Other(); }
    bool start_object(std::size_t) override {
        if (depth == 0) {
            depth = 1;
            return true;
        }
        if (InValue()) {
            // Only {"float": "NaN" | "Infinity" | "-Infinity"} is a pref.
            nestedKey.clear();
            nestedText.clear();
            nestedHasText = nestedBad = false;
            nestedKeys = 0;
        } else {
            nestedBad = true;
        }
        ++depth;
        return true;
    }
    bool key(string_t& name) override {
        if (depth == 1) {
            Commit();
            currentKey = std::move(name);
        } else if (depth == 2) {
            nestedKey = std::move(name);
            nestedBad = nestedBad || ++nestedKeys > 1;
        }
        return true;
    }
    bool end_object() override {
        --depth;
        if (depth == 0) {
            Commit();
        } else if (depth == 1) {
            const auto value = nestedBad || !nestedHasText ? std::nullopt : NonFinite(nestedText);
            return value ? Keep(*value) : Drop("is not an integer, a float or a text");
        }
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth == 0) {
            Fault = "the top level is not an object";
            return false;
        }
        nestedBad = true;
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return depth == 1 ? Drop("is not an integer, a float or a text") : true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        Fault = std::string("malformed JSON: ") + e.what();
        return false;
    }

private:
    bool InValue() const { return depth == 1; }
    bool Other() {
        if (depth == 0) {
            Fault = "the top level is not an object";
            return false;
        }
        if (depth == 1) {
            return Drop("is not an integer, a float or a text");
        }
        nestedBad = true;
        return true;
    }
    // A value is kept once a comma or the closing brace follows it: in a file cut short, the last
    // number read may be the start of a longer one.
    bool Keep(PrefValue value) {
        pending = std::move(value);
        return true;
    }
    void Commit() {
        if (pending) {
            values.insert_or_assign(currentKey, std::move(*pending));
            pending.reset();
        }
    }
    bool Drop(const char* why) {
        pending.reset();
        if (auto it = values.find(currentKey); it != values.end()) {
            values.erase(it);
        }
        Dropped.push_back("\"" + currentKey + "\" " + why);
        return true;
    }
    static std::optional<float> NonFinite(const std::string& text) {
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

    Values& values;
    std::optional<PrefValue> pending;
    int depth = 0;
    std::string currentKey;
    std::string nestedKey;
    std::string nestedText;
    bool nestedHasText = false;
    bool nestedBad = false;
    int nestedKeys = 0;
};

// Reads what it can of the document into out; an empty text when all of it was prefs, else why not.
std::string Parse(const std::string& text, Values& out) {
    if (!IsWithinJsonDepth(text)) {
        return "malformed JSON: " + JsonDepthProblem();
    }
    Values values;
    PrefsReader reader(values);
    nlohmann::json::sax_parse(text, &reader);
    std::string why = reader.Fault;
    for (const auto& dropped : reader.Dropped) {
        why += (why.empty() ? "" : "; ") + dropped;
    }
    out = std::move(values);
    return why;
}

void AppendQuoted(std::string& out, const std::string& text) {
    // Invalid UTF-8 in keys or texts is replaced rather than failing the whole write.
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The shortest text that reads back as the same float, always with a point or an exponent so that
// it reads back as a float: a float is not written longer than a text it can be read from.
void AppendFloat(std::string& out, float value) {
    if (std::isnan(value)) {
        out += R"({"float": "NaN"})";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? R"({"float": "Infinity"})" : R"({"float": "-Infinity"})";
        return;
    }
    char text[48];
    const auto end = ToCharsShortest(text, text + sizeof text, value).ptr;
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    const auto exponent = written.find('e');
    if (exponent == std::string_view::npos) {
        out += written;
        if (written.find('.') == std::string_view::npos) {
            out += ".0";
        }
        return;
    }
    // "1e+05" as "1e5", "1e-05" as "1e-5".
    out += written.substr(0, exponent + 1);
    std::string_view power = written.substr(exponent + 1);
    if (power.front() == '-') {
        out += '-';
    }
    if (power.front() == '-' || power.front() == '+') {
        power.remove_prefix(1);
    }
    while (power.size() > 1 && power.front() == '0') {
        power.remove_prefix(1);
    }
    out += power;
}

// One flat object, a key per line; compact where that form would pass the size cap, so that a file
// that loads can be saved again.
std::string Serialize(const Values& values, bool compact) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "" : ",";
        out += compact ? "" : "\n ";
        first = false;
        AppendQuoted(out, key);
        out += compact ? ":" : ": ";
        if (const int* i = std::get_if<int>(&value)) {
            out += std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            AppendFloat(out, *f);
        } else {
            AppendQuoted(out, std::get<std::string>(value));
        }
    }
    out += compact || values.empty() ? "}\n" : "\n}\n";
    return out;
}

} // namespace

FilePrefsStore::FilePrefsStore(std::filesystem::path path_, std::function<void()> written_)
    : path(std::move(path_)), written(std::move(written_)) {
    Load();
}

Files::Folder FilePrefsStore::OpenFolder(bool create, std::string& problem) const {
    return Files::Folder::Open(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."),
                               problem, true, create);
}

void FilePrefsStore::Load() {
    std::string problem;
    folder = OpenFolder(false, problem);
    if (!folder.IsOpen()) {
        return; // first run: the folder is made on the first save
    }
    const std::string name = path.filename().string();
    const std::string aside = name + ".bad";
    const auto asidePath = path.parent_path() / aside;
    folder.RemoveStaleTemporaries(name);
    auto read = folder.Read(name, MaxFileBytes);
    switch (read.Status) {
    case Files::ReadStatus::Missing:
        return; // first run
    case Files::ReadStatus::TooLarge: {
        std::string why;
        const bool setAside = folder.Rename(name, aside, why);
        Log::Error("Prefs file '" + path.string() + "' " + read.Problem +
                   (setAside ? "; set aside as '" + asidePath.string() + "'" : "") +
                   "; starting with empty preferences.");
        return;
    }
    case Files::ReadStatus::Failed: {
        // No rename can put a file where a folder stands: saving would only fail, save after save.
        struct stat info {};
        if (::fstatat(folder.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode)) {
            inMemoryOnly = true;
            Log::Warning("Prefs file '" + path.string() +
                         "' is a folder; starting with empty preferences, which will not be kept this run.");
            return;
        }
        Log::Warning("Prefs file '" + path.string() + "' " + read.Problem +
                     "; starting with empty preferences, the file will be replaced on the next save.");
        return;
    }
    case Files::ReadStatus::Read:
        break;
    }
    const std::string why = Parse(read.Text, values);
    if (why.empty()) {
        return;
    }
    // Nothing is lost: the file is kept as it was, and what could be read is saved at once.
    std::string renameProblem;
    const bool setAside = folder.Rename(name, aside, renameProblem);
    Log::Error("Prefs file '" + path.string() + "' is corrupt (" + why + ")" +
               (setAside ? "; set aside as '" + asidePath.string() + "'" : "") + "; keeping the " +
               std::to_string(values.size()) + (values.size() == 1 ? " value" : " values") +
               " that could be read.");
    if (setAside && !values.empty()) {
        WriteLocked();
    }
}

bool FilePrefsStore::WriteLocked() {
    if (inMemoryOnly) {
        return false; // said once, at load
    }
    std::string data = Serialize(values, false);
    if (data.size() > MaxFileBytes) {
        data = Serialize(values, true);
    }
    if (data.size() > MaxFileBytes) {
        // A file the next start would refuse must not replace one it can read.
        Log::Error("Prefs: not saved, '" + path.string() + "' would be larger than " +
                   std::to_string(MaxFileBytes) + " bytes");
        return false;
    }
    // The folder is held open between writes; one removed while the game runs is made again.
    std::string problem;
    const std::string name = path.filename().string();
    bool saved = folder.IsOpen() && folder.Replace(name, data, problem);
    if (!saved && (!folder.IsOpen() || errno == ENOENT)) {
        folder = OpenFolder(true, problem);
        if (!folder.IsOpen()) {
            Log::Error("Prefs: can't save '" + path.string() + "': its folder " + problem);
            return false;
        }
        saved = folder.Replace(name, data, problem);
    }
    if (!saved) {
        Log::Error("Prefs: can't save '" + path.string() + "': it " + problem);
        return false;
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

// Changing and writing under one lock makes the file follow the order of the changes. Each call
// rewrites and syncs the whole file, even if the value is the same as before, so frequent calls
// are costly.
void FilePrefsStore::Set(std::string_view key, PrefValue value) {
    std::lock_guard lock(mutex);
    values.insert_or_assign(std::string(key), std::move(value));
    WriteLocked();
}

void FilePrefsStore::Delete(std::string_view key) {
    std::lock_guard lock(mutex);
    // Deleting an absent key causes no write.
    if (auto it = values.find(key); it != values.end()) {
        values.erase(it);
        WriteLocked();
    }
}

// The file is not removed but rewritten as an empty object, even if there were no values.
void FilePrefsStore::DeleteAll() {
    std::lock_guard lock(mutex);
    values.clear();
    WriteLocked();
}

// Writes even when nothing has changed, which gives values whose earlier write failed another
// chance.
void FilePrefsStore::Save() {
    std::lock_guard lock(mutex);
    WriteLocked();
}

// Only works out a path and creates nothing. The id is filtered byte by byte: "My Game/1" becomes
// the folder "My_Game_1", and a two-byte UTF-8 letter becomes two underscores.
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
    // Dots pass the filter above, so "." and ".." are caught here; they would lead to the data
    // folder itself or to its parent.
    if (folder.empty() || folder == "." || folder == "..") {
        folder = "zimble";
    }
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is passed over, and HOME is tried next.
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
// Built on first use, so a call made during static initialisation already finds a store. Use the
// returned reference only while holding storeMutex.
std::shared_ptr<PrefsStore>& StoreSlot() {
    static std::shared_ptr<PrefsStore> store = std::make_shared<MemoryPrefsStore>();
    return store;
}
// Returns a copy and releases the lock, so a slow disk write in one caller does not block others
// from fetching the store.
std::shared_ptr<PrefsStore> CurrentStore() {
    std::lock_guard lock(storeMutex);
    return StoreSlot();
}
} // namespace

// Kinds are not converted: after SetFloat("volume", 1.0f), GetInt("volume", 5) gives 5.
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

// True for a value of any kind, so a typed read of the same key may still give its default.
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

// Null installs a new, empty memory store, so the slot is never null and callers need no check.
// Values are not carried over from the old store.
void PlayerPrefs::SetStore(std::shared_ptr<PrefsStore> store) {
    std::lock_guard lock(storeMutex);
    StoreSlot() = store ? std::move(store) : std::make_shared<MemoryPrefsStore>();
}

std::shared_ptr<PrefsStore> PlayerPrefs::Store() {
    return CurrentStore();
}

} // namespace Platform::Runtime
