/*
 * Reads the event bindings authored in a scene in two phases. The shape of each binding is checked
 * at once, and the good ones are deferred, because their targets may not exist until the scene is
 * built. The deferred step finds the component and operation and passes them to the caller's add
 * function, which attaches them to the event. Failures are reported through the context, and one
 * bad binding does not stop the others.
 */
#include "platform/engine/BindableEvent.h"

#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

namespace Platform::Runtime::BindableEventDetail {

void ReportListenerFailure(const char* what) {
    Log::Error(what);
}

namespace {

// Checks one authored binding's shape; false after reporting.
bool CheckBinding(const nlohmann::json& binding, FieldContext& context) {
    if (!binding.is_object()) {
        context.Error("an event binding must be an object, found " + FieldCodecDetail::Describe(binding));
        return false;
    }
    for (const auto& [key, v] : binding.items()) {
        if (key != "target" && key != "component" && key != "operation" && key != "argument") {
            context.Error("unknown key \"" + key + "\" in an event binding");
            return false;
        }
    }
    auto target = binding.find("target");
    if (target == binding.end() || !FieldCodecDetail::IsReference(*target)) {
        context.Error("an event binding needs a \"target\" reference");
        return false;
    }
    auto op = binding.find("operation");
    // The type test must come before get, which throws on a value that is not a string.
    if (op == binding.end() || !op->is_string() || op->get<std::string>().empty()) {
        context.Error("an event binding needs an \"operation\" name");
        return false;
    }
    auto component = binding.find("component");
    if (component != binding.end() && !component->is_string()) {
        context.Error("\"component\" of an event binding must be a type name");
        return false;
    }
    return true;
}

// Finds the target component and its operation; reports and returns empty on failure.
ResolvedOperation ResolveBinding(const nlohmann::json& binding, FieldContext& context) {
    nlohmann::json reference = binding["target"];
    if (binding.contains("component")) {
        if (reference.is_string()) {
            // A short text reference has no room for a component name, so it becomes an object
            // first: "Menu" with component "X" ends as {"ref": "Menu", "component": "X"}.
            reference = nlohmann::json{{"ref", reference}};
        }
        reference["component"] = binding["component"];
    }
    const std::string operation = binding["operation"].get<std::string>();
    ReferenceTarget target = context.Resolve(reference);
    if (!target.Object) {
        return {};
    }
    const auto& registry = ComponentRegistry::Global();
    // The reference picked out one component, so only that one is searched and there is no
    // fallback to its siblings.
    if (target.Target) {
        if (const auto* op = registry.FindOperation(*target.Target, operation)) {
            return {target.Target, op};
        }
        const auto* entry = registry.FindFor(*target.Target);
        context.Error("component " + (entry ? entry->Name : std::string("?")) + " of '" +
                      target.Object->Name() + "' has no operation '" + operation + "'");
        return {};
    }
    // No component was named, so the first in component order that has the operation wins;
    // reordering components can change the choice.
    for (std::size_t i = 0; i < target.Object->ComponentCount(); ++i) {
        Component& c = target.Object->ComponentAt(i);
        if (const auto* op = registry.FindOperation(c, operation)) {
            return {&c, op};
        }
    }
    context.Error("no component of '" + target.Object->Name() + "' has an operation '" + operation + "'");
    return {};
}

} // namespace

bool ReadBindings(
    const nlohmann::json& value, FieldContext& context,
    std::function<void(const ResolvedOperation&, const nlohmann::json* argument, FieldContext&)> add) {
    if (value.is_null()) {
        return true;
    }
    if (!value.is_array()) {
        context.Error("expected an array of event bindings, found " + FieldCodecDetail::Describe(value));
        return false;
    }
    // Covers the shape checks only. A target or operation that fails to resolve later is reported
    // through the deferred context and cannot change this result.
    bool ok = true;
    for (const auto& binding : value) {
        if (!CheckBinding(binding, context)) {
            ok = false;
            continue;
        }
        // Binding and add are captured by copy because the parsed JSON and this call's parameters
        // may be gone when the step runs. Whatever add itself refers to, such as the event, must
        // still be at the same address by then.
        context.Defer([binding, add](FieldContext& deferred) {
            auto resolved = ResolveBinding(binding, deferred);
            if (!resolved.Target) {
                return;
            }
            auto argument = binding.find("argument");
            // The argument points into the binding copy held by this step, so add must not keep
            // the pointer beyond the call. An explicit null argument is still passed as a pointer,
            // unlike an absent one.
            add(resolved, argument != binding.end() ? &*argument : nullptr, deferred);
        });
    }
    return ok;
}

} // namespace Platform::Runtime::BindableEventDetail
