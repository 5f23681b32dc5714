#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Platform::Runtime {

// One serialised field of a registered type.
template <class Root>
struct FieldEntry {
    std::string Name;
    std::function<bool(Root& object, const nlohmann::json& value, FieldContext& context)> Read;
};

// One operation that scene event bindings and native messages may call by name. Up to one
// parameter, of any type with a FieldCodec.
template <class Root>
struct OperationEntry {
    std::string Name;
    // typeid(void) when it takes no argument.
    std::type_index ParameterType = typeid(void);
    // Binds the operation on a target with an authored argument (nullptr: none). Returns an empty
    // function after reporting through context when the argument does not fit. The returned call
    // does nothing once the target is gone.
    std::function<std::function<void()>(Root& target, const nlohmann::json* argument, FieldContext& context)>
        Bind;
    // Calls with a runtime argument that points to a value of ParameterType (ignored without one).
    std::function<void(Root& target, const void* argument)> Call;
};

template <class Root>
struct TypeEntry {
    std::string Name;
    std::type_index Type = typeid(void);
    // Empty for abstract types.
    std::function<std::unique_ptr<Root>()> Create;
    std::function<bool(const Root&)> IsInstance;
    std::vector<std::string> BaseNames;
    std::vector<FieldEntry<Root>> Fields;
    std::vector<OperationEntry<Root>> Operations;
    bool IsTransform = false;

    const FieldEntry<Root>* FindField(std::string_view name) const {
        for (const auto& f : Fields) {
            if (f.Name == name) {
                return &f;
            }
        }
        return nullptr;
    }
    const OperationEntry<Root>* FindOperation(std::string_view name) const {
        for (const auto& o : Operations) {
            if (o.Name == name) {
                return &o;
            }
        }
        return nullptr;
    }
};

template <class Root>
class TypeRegistry;

// Returned by TypeRegistry::Register; adds fields, bases and operations of T.
template <class Root, class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry<Root>& registryIn, TypeEntry<Root>& entryIn)
        : registry(registryIn), entry(entryIn) {}

    // A data member (of T or of a base of T), read with FieldCodec<F>.
    template <class F, class C>
    TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to the type or one of its bases");
        entry.Fields.push_back(
            {std::move(name), [member](Root& object, const nlohmann::json& value, FieldContext& c) {
                 return FieldCodec<F>::Read(value, static_cast<T&>(object).*member, c);
             }});
        return *this;
    }

    // A value passed to a setter; V is read with FieldCodec<V>.
    template <class V>
    TypeBuilder& Setter(std::string name, std::function<void(T&, V)> set) {
        entry.Fields.push_back(
            {std::move(name),
             [set = std::move(set)](Root& object, const nlohmann::json& value, FieldContext& c) {
                 V v{};
                 if (!FieldCodec<V>::Read(value, v, c)) {
                     return false;
                 }
                 set(static_cast<T&>(object), std::move(v));
                 return true;
             }});
        return *this;
    }

    // Takes over the fields and operations registered for the base B (register B first); a value
    // of T then also satisfies look-ups of B's type name.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of the type");
        const TypeEntry<Root>* base = registry.FindByType(typeid(B));
        if (base) {
            entry.BaseNames.push_back(base->Name);
            for (const auto& n : base->BaseNames) {
                entry.BaseNames.push_back(n);
            }
            for (const auto& f : base->Fields) {
                if (!entry.FindField(f.Name)) {
                    entry.Fields.push_back(f);
                }
            }
            for (const auto& o : base->Operations) {
                if (!entry.FindOperation(o.Name)) {
                    entry.Operations.push_back(o);
                }
            }
        }
        return *this;
    }

    // A public operation without argument, callable by name from scene event bindings.
    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*op)()) {
        static_assert(std::is_base_of_v<C, T>);
        OperationEntry<Root> o;
        o.Name = std::move(name);
        o.Bind = [op](Root& target, const nlohmann::json* argument,
                      FieldContext& c) -> std::function<void()> {
            if (argument && !FieldCodecDetail::IsNull(*argument)) {
                c.Error("operation takes no argument");
                return {};
            }
            Ref<T> ref(static_cast<T&>(target));
            return [ref, op] {
                if (T* t = ref.Get()) {
                    (t->*op)();
                }
            };
        };
        o.Call = [op](Root& target, const void*) { (static_cast<T&>(target).*op)(); };
        entry.Operations.push_back(std::move(o));
        return *this;
    }

    // A public operation with one argument; an authored argument is read with FieldCodec<P>.
    template <class C, class P>
    TypeBuilder& Operation(std::string name, void (C::*op)(P)) {
        static_assert(std::is_base_of_v<C, T>);
        using V = std::remove_cvref_t<P>;
        OperationEntry<Root> o;
        o.Name = std::move(name);
        o.ParameterType = typeid(V);
        o.Bind = [op](Root& target, const nlohmann::json* argument,
                      FieldContext& c) -> std::function<void()> {
            if (!argument) {
                c.Error("operation needs an argument");
                return {};
            }
            V value{};
            if (!FieldCodec<V>::Read(*argument, value, c)) {
                return {};
            }
            Ref<T> ref(static_cast<T&>(target));
            return [ref, op, value] {
                if (T* t = ref.Get()) {
                    (t->*op)(value);
                }
            };
        };
        o.Call = [op](Root& target, const void* argument) {
            if (argument) {
                (static_cast<T&>(target).*op)(*static_cast<const V*>(argument));
            }
        };
        entry.Operations.push_back(std::move(o));
        return *this;
    }

    TypeEntry<Root>& Entry() { return entry; }

private:
    TypeRegistry<Root>& registry;
    TypeEntry<Root>& entry;
};

// Type name -> factory, fields and operations. Filled at start-up on the main thread (each library
// offers a Register...(registry) function; static initialisers are not used because a static
// library drops them). Registering a name again replaces the earlier entry.
template <class Root>
class TypeRegistry {
public:
    template <class T>
    TypeBuilder<Root, T> Register(std::string name) {
        static_assert(std::is_base_of_v<Root, T>);
        auto entry = std::make_unique<TypeEntry<Root>>();
        entry->Name = name;
        entry->Type = typeid(T);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            entry->Create = [] { return std::unique_ptr<Root>(std::make_unique<T>()); };
        }
        entry->IsInstance = [](const Root& object) { return dynamic_cast<const T*>(&object) != nullptr; };
        entry->IsTransform = std::is_base_of_v<Transform, T>;
        auto& stored = *entry;
        if (auto old = byName.find(name); old != byName.end()) {
            byType.erase(old->second->Type);
            retired.push_back(std::move(old->second));
            byName.erase(old);
        }
        byType[stored.Type] = &stored;
        byName.emplace(std::move(name), std::move(entry));
        return TypeBuilder<Root, T>(*this, stored);
    }

    const TypeEntry<Root>* Find(std::string_view name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second.get();
    }
    const TypeEntry<Root>* FindByType(std::type_index type) const {
        auto it = byType.find(type);
        return it == byType.end() ? nullptr : it->second;
    }
    // Entry of the object's exact type, or nullptr when it is not registered.
    const TypeEntry<Root>* FindFor(const Root& object) const { return FindByType(typeid(object)); }

    // True when the object is of the named type or derives from it.
    bool IsA(const Root& object, std::string_view name) const {
        const auto* entry = Find(name);
        return entry && entry->IsInstance(object);
    }

    // Name of T when registered, else an implementation name.
    template <class T>
    std::string NameOf() const {
        const auto* entry = FindByType(typeid(T));
        return entry ? entry->Name : std::string(typeid(T).name());
    }

private:
    std::map<std::string, std::unique_ptr<TypeEntry<Root>>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeEntry<Root>*> byType;
    // Replaced entries stay alive: builders or bound operations may still point at them.
    std::vector<std::unique_ptr<TypeEntry<Root>>> retired;
};

} // namespace Platform::Runtime
