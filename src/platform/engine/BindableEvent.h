#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

namespace Platform::Runtime {

struct ListenerId {
    std::uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(ListenerId, ListenerId) = default;
};

// An event a control raises (click, press, release, value changed) with two kinds of listeners:
// bindings authored in the scene (a component's registered operation, by name, with an optional
// argument; kept for the life of the event) and listeners added by code. Invoke calls the authored
// bindings first, in file order, then the code listeners in the order added; a listener added or
// removed during Invoke takes effect from the next Invoke. An exception escaping one listener is
// logged at error level and the others still run. Main thread only.
//
// Scene form of a field of this type (an array of bindings):
//   "onClick": [
//     {"target": "Menu", "component": "ScreenNavigation", "operation": "StartGame"},
//     {"target": "hold1", "operation": "OnPress"},
//     {"target": "Slider", "operation": "SetValue", "argument": 0.5}
//   ]
// "target" is a reference (as for Ref fields); "component" (optional) picks the component by type
// name, otherwise the first component of the target whose type registers the operation is used.
// Without "argument" an operation with one parameter of the event's own argument type receives the
// value passed to Invoke.
template <class... Args>
class BindableEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        ListenerId id{++lastId};
        listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.Id == id; });
    }
    // Removes the code listeners; authored bindings stay.
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }

    void AddPersistent(Listener listener) {
        persistent.push_back(std::make_shared<Listener>(std::move(listener)));
    }
    std::size_t PersistentCount() const { return persistent.size(); }

    void Invoke(Args... args) {
        std::vector<std::shared_ptr<Listener>> calls;
        calls.reserve(persistent.size() + listeners.size());
        calls.insert(calls.end(), persistent.begin(), persistent.end());
        for (const auto& e : listeners) {
            calls.push_back(e.Call);
        }
        for (const auto& call : calls) {
            try {
                (*call)(args...);
            } catch (const std::exception& e) {
                ReportListenerFailure(e.what());
            } catch (...) {
                ReportListenerFailure("unknown exception");
            }
        }
    }

private:
    struct Entry {
        ListenerId Id;
        std::shared_ptr<Listener> Call;
    };
    std::uint64_t lastId = 0;
    std::vector<std::shared_ptr<Listener>> persistent;
    std::vector<Entry> listeners;

    static void ReportListenerFailure(const char* what);
};

namespace BindableEventDetail {
void ReportListenerFailure(const char* what);

struct ResolvedOperation {
    Component* Target = nullptr;
    const OperationEntry<Component>* Operation = nullptr;
};
// Checks the authored bindings of one event and, once the scene is built, hands each resolved
// one to add with its "argument" (nullptr without one). False after reporting a binding that does
// not fit; the others are still read.
bool ReadBindings(
    const nlohmann::json& value, FieldContext& context,
    std::function<void(const ResolvedOperation&, const nlohmann::json* argument, FieldContext&)> add);
} // namespace BindableEventDetail

template <class... Args>
void BindableEvent<Args...>::ReportListenerFailure(const char* what) {
    BindableEventDetail::ReportListenerFailure(what);
}

template <class... Args>
struct FieldCodec<BindableEvent<Args...>> {
    static bool Read(const nlohmann::json& value, BindableEvent<Args...>& out, FieldContext& context) {
        return BindableEventDetail::ReadBindings(
            value, context,
            [&out](const BindableEventDetail::ResolvedOperation& resolved, const nlohmann::json* argument,
                   FieldContext& deferred) { Bind(out, resolved, argument, deferred); });
    }

private:
    static void Bind(BindableEvent<Args...>& out, const BindableEventDetail::ResolvedOperation& resolved,
                     const nlohmann::json* argument, FieldContext& context) {
        const auto& op = *resolved.Operation;
        if (argument || op.ParameterType == typeid(void)) {
            auto call = op.Bind(*resolved.Target, argument, context);
            if (call) {
                out.AddPersistent([call](Args...) { call(); });
            }
            return;
        }
        if constexpr (sizeof...(Args) == 1) {
            using A = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            if (op.ParameterType == typeid(A)) {
                Ref<Component> target(resolved.Target);
                auto invoke = op.Call;
                out.AddPersistent([target, invoke](Args... args) {
                    if (Component* t = target.Get()) {
                        A value(args...);
                        invoke(*t, &value);
                    }
                });
                return;
            }
        }
        context.Error("operation '" + op.Name + "' needs an \"argument\"");
    }
};

} // namespace Platform::Runtime
