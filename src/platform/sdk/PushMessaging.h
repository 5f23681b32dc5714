#pragma once

#include "platform/files/Folder.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Sdk {

struct PushMessage {
    std::string From;
    std::string MessageId;
    std::string Title;
    std::string Body;
    std::map<std::string, std::string> Data;
};

struct PushOptions {
    // The install's folder (DATA/push): its registration token lives in "registration-token", and
    // every *.json file dropped there is delivered as a message, then removed. Empty: a token for
    // this process only, no drop folder.
    std::filesystem::path Directory;
};

// Push messaging on this machine: a registration token per install and messages that tests (Deliver)
// or the drop folder bring in. Handlers run on a worker thread, as a real messaging SDK raises them.
class PushMessaging : public std::enable_shared_from_this<PushMessaging> {
public:
    explicit PushMessaging(PushOptions options = {});

    // A token handler receives the install's token once, soon after it is added.
    int AddTokenReceived(std::function<void(const std::string& token)> handler);
    int AddMessageReceived(std::function<void(const PushMessage& message)> handler);
    void RemoveTokenReceived(int id);
    void RemoveMessageReceived(int id);

    // The same text for every run with the same folder.
    std::string Token();
    // Messages that arrive before any message handler is added wait for the first one.
    void Deliver(PushMessage message);

    // Delivers the messages waiting in the drop folder; the number found. Unreadable files are
    // renamed to *.bad and named in a warning.
    std::size_t PollDropFolder();
    // Polls the drop folder about once a second of unscaled engine time (main thread): a phone game
    // does not list a folder on every frame.
    void WatchDropFolder(Runtime::Engine& engine);

    // {"from": text, "messageId": text, "notification": {"title", "body"}, "data": {text: text}}.
    static bool ParseMessage(const std::string& json, PushMessage& message, std::string& error);

private:
    void Raise(std::function<void()> work);
    void RaiseMessage(PushMessage message);

    std::mutex mutex;
    PushOptions options;
    Files::Folder folder; // options.Directory, opened once
    std::string token;
    std::map<int, std::function<void(const std::string&)>> tokenHandlers;
    std::map<int, std::function<void(const PushMessage&)>> messageHandlers;
    std::vector<PushMessage> waiting;
    int lastId = 0;
};

} // namespace Platform::Sdk
