/*
 * Keeps one registration token per folder and passes push messages to handlers, whether they come
 * through Deliver or as JSON files dropped into that folder. A frame service polls the folder;
 * each readable file is parsed, removed and given to Deliver, which holds messages until a handler
 * is registered. Handlers run as thread pool work and outside the mutex, which guards the token,
 * the handler tables and the held messages. The object has to be owned by a shared_ptr, because
 * that work reaches it through weak_from_this and does nothing when the owner is gone.
 */
#include "platform/sdk/PushMessaging.h"

#include "platform/engine/Engine.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"
#include "platform/rx/Scheduler.h"

#include <algorithm>
#include <dirent.h>
#include <nlohmann/json.hpp>
#include <random>
#include <unistd.h>
#include <vector>

namespace Platform::Sdk {

namespace {

constexpr std::size_t MaxMessageBytes = 64 * 1024;
constexpr const char* TokenFile = "registration-token";

// Accepts just the form NewToken makes; upper-case digits or another length count as no token, and
// Token() then replaces the stored one.
bool IsToken(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string NewToken() {
    std::random_device device;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // Zero padding keeps each part at eight digits (7 becomes 00000007), so four parts give
        // the 32 characters IsToken asks for. The ninth byte is the terminator.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        text += part;
    }
    return text;
}

// Only a regular file is read: a FIFO in the folder would block.
bool ReadSmallFile(const Files::Folder& folder, const std::string& name, std::string& text) {
    auto read = folder.Read(name, MaxMessageBytes);
    text = std::move(read.Text);
    return read.Status == Files::ReadStatus::Read;
}

// The *.json files of the folder, in name order.
std::vector<std::string> DroppedFiles(const Files::Folder& folder) {
    std::vector<std::string> names;
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate is handed in and
    // the folder's own stays open. Both share one read position, hence the rewind below: without
    // it a second listing would start where the last one ended.
    const int listed = ::dup(folder.Descriptor());
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        // When fdopendir fails it has not taken the descriptor, so it is still ours to close.
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    ::rewinddir(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        // The size test leaves out a file named just ".json", which has no stem to rename.
        if (name.size() > 5 && name.ends_with(".json")) {
            names.emplace_back(name);
        }
    }
    ::closedir(entries);
    // readdir promises no order, and this one decides the order of delivery. It compares
    // characters, so "10.json" comes before "2.json".
    std::sort(names.begin(), names.end());
    return names;
}

// A missing key and a value that is not a string both give an empty text, so neither makes a
// message invalid.
std::string Text(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

PushMessaging::PushMessaging(PushOptions value) : options(std::move(value)) {
    if (options.Directory.empty()) {
        return;
    }
    // Made when missing; a link in its place is not followed, so nothing is written elsewhere.
    std::string problem;
    folder = Files::Folder::Open(options.Directory, problem, false, true);
    if (!folder.IsOpen()) {
        Runtime::Log::Warning("Push: the folder " + options.Directory.string() + " " + problem +
                              "; the registration token is not kept and no dropped message is read");
    }
}

// Looks in memory, then in the folder, then makes a new token. The lock is held throughout, file
// access included, so two first callers get the same token; call it without holding the mutex.
std::string PushMessaging::Token() {
    std::lock_guard lock(mutex);
    if (!token.empty()) {
        return token;
    }
    if (folder.IsOpen()) {
        std::string stored;
        if (ReadSmallFile(folder, TokenFile, stored)) {
            // The file is written with a trailing newline, which would fail the exact length test
            // in IsToken.
            while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) {
                stored.pop_back();
            }
            if (IsToken(stored)) {
                token = stored;
                return token;
            }
        }
        token = NewToken();
        // Written whole or not at all: a torn token would change the install's identity.
        std::string problem;
        // The token is already set, so a failed write still leaves one stable token for this
        // object's lifetime.
        if (!folder.Replace(TokenFile, token + "\n", problem, 0644)) {
            Runtime::Log::Warning("Push: cannot store the registration token in " +
                                  options.Directory.string() + ": it " + problem);
        }
        return token;
    }
    token = NewToken();
    return token;
}

void PushMessaging::Raise(std::function<void()> work) {
    Rx::Scheduler::ThreadPool()->Schedule(std::move(work));
}

int PushMessaging::AddTokenReceived(std::function<void(const std::string&)> handler) {
    int id = 0;
    {
        std::lock_guard lock(mutex);
        id = ++lastId;
        tokenHandlers.emplace(id, handler);
    }
    // Token() takes the mutex itself, so the block above has to end first.
    const std::string current = Token();
    Raise([weak = weak_from_this(), id, current] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::function<void(const std::string&)> call;
        {
            std::lock_guard lock(self->mutex);
            // Looked up again when the work runs, so a handler removed in the meantime is not
            // called.
            const auto found = self->tokenHandlers.find(id);
            if (found == self->tokenHandlers.end()) {
                return;
            }
            // Copied so that the call happens without the lock, and the handler may remove itself
            // or call Token().
            call = found->second;
        }
        call(current);
    });
    return id;
}

int PushMessaging::AddMessageReceived(std::function<void(const PushMessage&)> handler) {
    std::vector<PushMessage> held;
    int id = 0;
    {
        std::lock_guard lock(mutex);
        id = ++lastId;
        messageHandlers.emplace(id, std::move(handler));
        // Taken in the same locked step that registers the handler, so each held message is raised
        // once, in arrival order.
        held.swap(waiting);
    }
    for (auto& message : held) {
        RaiseMessage(std::move(message));
    }
    return id;
}

void PushMessaging::RemoveTokenReceived(int id) {
    std::lock_guard lock(mutex);
    tokenHandlers.erase(id);
}

// A call whose handler was already copied out can still run after this returns. Once the last
// handler is gone, Deliver holds messages again.
void PushMessaging::RemoveMessageReceived(int id) {
    std::lock_guard lock(mutex);
    messageHandlers.erase(id);
}

void PushMessaging::Deliver(PushMessage message) {
    {
        std::lock_guard lock(mutex);
        // Checked and queued under one lock: a handler being added at the same time either is seen
        // here or finds the message in waiting.
        if (messageHandlers.empty()) {
            waiting.push_back(std::move(message));
            return;
        }
    }
    RaiseMessage(std::move(message));
}

void PushMessaging::RaiseMessage(PushMessage message) {
    Raise([weak = weak_from_this(), message = std::move(message)] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<std::function<void(const PushMessage&)>> handlers;
        {
            std::lock_guard lock(self->mutex);
            // The table is read when the work runs, not when it is scheduled, so a handler added
            // in between gets the message too.
            for (const auto& [id, handler] : self->messageHandlers) {
                handlers.push_back(handler);
            }
        }
        for (const auto& handler : handlers) {
            handler(message);
        }
    });
}

bool PushMessaging::ParseMessage(const std::string& text, PushMessage& message, std::string& error) {
    // Every failure below returns before a field is set, so a failed parse leaves an empty message
    // and nothing of an earlier one.
    message = {};
    if (!Runtime::IsWithinJsonDepth(text)) {
        error = Runtime::JsonDepthProblem();
        return false;
    }
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return false;
    }
    message.From = Text(json, "from");
    message.MessageId = Text(json, "messageId");
    if (const auto notification = json.find("notification");
        notification != json.end() && notification->is_object()) {
        message.Title = Text(*notification, "title");
        message.Body = Text(*notification, "body");
    }
    if (const auto data = json.find("data"); data != json.end() && data->is_object()) {
        for (const auto& [key, value] : data->items()) {
            // Strings are taken as they are and other values as compact JSON: 5 gives "5", true
            // gives "true". By default dump throws on text that is not UTF-8; the replace handler
            // substitutes it.
            message.Data[key] = value.is_string()
                                    ? value.get<std::string>()
                                    : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return true;
}

std::size_t PushMessaging::PollDropFolder() {
    if (!folder.IsOpen()) {
        return 0;
    }
    const auto files = DroppedFiles(folder);
    for (const auto& file : files) {
        std::string text;
        PushMessage message;
        // Stands when the read fails, since ParseMessage is then not reached; a failed parse
        // overwrites it.
        std::string why = "too large or unreadable";
        if (ReadSmallFile(folder, file, text) && ParseMessage(text, message, why)) {
            // Removed before delivery so that the next poll does not find the same message again.
            folder.Remove(file);
            Deliver(std::move(message));
        } else {
            Runtime::Log::Warning("Push: the dropped message " + file + " is " + why + "; set aside");
            std::string ignored;
            // Cuts the five characters of ".json": "msg.json" becomes "msg.bad", which later polls
            // no longer match, so the warning is not repeated each time.
            folder.Rename(file, file.substr(0, file.size() - 5) + ".bad", ignored);
        }
    }
    // Counts the files found, those set aside included.
    return files.size();
}

void PushMessaging::WatchDropFolder(Runtime::Engine& engine) {
    // Negative means not polled yet, so the first frame polls at once. It is shared so that copies
    // of the lambda use the same time.
    auto last = std::make_shared<double>(-1.0);
    Runtime::Engine* target = &engine;
    engine.AddFrameService([weak = weak_from_this(), last, target] {
        const double now = target->Clock().UnscaledTime();
        // With the last poll at 10.0, a frame at 10.5 returns here and one at 11.0 polls.
        if (*last >= 0.0 && now - *last < 1.0) {
            return;
        }
        *last = now;
        if (const auto self = weak.lock()) {
            self->PollDropFolder();
        }
    });
}

} // namespace Platform::Sdk
