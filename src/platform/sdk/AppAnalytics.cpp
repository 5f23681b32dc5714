#include "platform/sdk/AppAnalytics.h"

#include "platform/engine/Log.h"

namespace Platform::Sdk {

namespace {

std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AppAnalytics>& InstanceSlot() {
    static std::shared_ptr<AppAnalytics> instance;
    return instance;
}

} // namespace

AppAnalytics::AppAnalytics(AnalyticsOptions analyticsOptions) : options(std::move(analyticsOptions)) {
    if (!options.Directory.empty()) {
        file = std::make_unique<JsonLinesFile>(options.Directory / std::string(FileName));
        if (!file->IsOpen()) {
            Runtime::Log::Warning("App analytics cannot write to " + file->Path().string());
        } else if (file->RepairedBytes() > 0) {
            Runtime::Log::Warning("App analytics dropped a torn last line of " + file->Path().string());
        }
    }
}

std::shared_ptr<AppAnalytics> AppAnalytics::GetInstance() {
    std::lock_guard lock(InstanceMutex());
    auto& instance = InstanceSlot();
    if (!instance) {
        instance = std::make_shared<AppAnalytics>();
    }
    return instance;
}

void AppAnalytics::SetInstance(std::shared_ptr<AppAnalytics> instance) {
    std::lock_guard lock(InstanceMutex());
    InstanceSlot() = std::move(instance);
}

void AppAnalytics::SetUserProperty(std::string name, std::string value) {
    std::lock_guard lock(mutex);
    userProperties.Set(std::move(name), std::move(value));
}

void AppAnalytics::SetCurrentScreen(std::string name, std::string className) {
    {
        std::lock_guard lock(mutex);
        screenName = name;
        screenClass = className;
    }
    Write(EventScreenView, {{std::string(ParameterScreenName), std::move(name)},
                            {std::string(ParameterScreenClass), std::move(className)}});
}

void AppAnalytics::LogEvent(std::string_view eventName) {
    Write(eventName, {});
}

void AppAnalytics::LogEvent(std::string_view eventName, const std::vector<Parameter>& parameters) {
    Write(eventName, parameters);
}

void AppAnalytics::Write(std::string_view eventName, const std::vector<Parameter>& parameters) {
    if (!file) {
        return;
    }
    Properties values;
    for (const auto& parameter : parameters) {
        values.Set(parameter.Name, parameter.Value);
    }
    std::string line;
    {
        std::lock_guard lock(mutex);
        line = Detail::BeginEventLine(options, eventName, Json::Object(values));
        line += ", \"screen\": " + Json::Quote(screenName);
        line += ", \"screen_class\": " + Json::Quote(screenClass);
        if (!userProperties.Empty()) {
            line += ", \"user_properties\": " + Json::Object(userProperties);
        }
        line += '}';
    }
    file->Append(line);
}

std::string AppAnalytics::CurrentScreen() const {
    std::lock_guard lock(mutex);
    return screenName;
}

std::filesystem::path AppAnalytics::FilePath() const {
    return file ? file->Path() : std::filesystem::path{};
}

} // namespace Platform::Sdk
