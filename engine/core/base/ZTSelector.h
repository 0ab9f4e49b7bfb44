#pragma once
// Selectors and blocks.
//
// A selector names one member function of a ZTObject subclass: it has an
// identity (two selectors made from the same member compare equal), a name for
// descriptions, and it knows its class, so that it is never called on an
// object of another one. Timers, call actions and observers store it with its
// target, and check the pair where it is registered:
//
//     auto sel = ZT_SELECTOR(MyLayer, tick);      // ZTSelector<void(float)> of MyLayer
//     sel.checkTarget(layer, "schedule");         // ZTException unless layer is a MyLayer
//     sel(layer, 0.016f);
//
// Where the target's type is known at compile time, ztCheckSelectorTarget
// refuses an unrelated class at compile time instead.
//
// A block is a std::function; copies of an action share what it captured, and
// a block that must keep an object alive captures a Ref.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTObject.h"

namespace ztdetail {
// The readable name of a class, for the reasons of refused registrations.
std::string demangledName(const char* mangled);
}  // namespace ztdetail

template <class Signature>
class ZTSelector;

template <class R, class... Args>
class ZTSelector<R(Args...)> {
public:
    using Method = R (ZTObject::*)(Args...);

    ZTSelector() = default;
    template <class C>
    ZTSelector(R (C::*method)(Args...), std::string_view name)
        : method_(static_cast<Method>(method)),
          name_(name),
          accepts_([](const ZTObject* target) { return dynamic_cast<const C*>(target) != nullptr; }),
          classType_(&typeid(C)) {
        static_assert(std::is_base_of_v<ZTObject, C>, "selectors name members of ZTObject subclasses");
    }

    // Calls the member on target, which must be of the selector's class (checked
    // where the pair was registered).
    R operator()(ZTObject* target, Args... args) const { return (target->*method_)(std::forward<Args>(args)...); }

    explicit operator bool() const { return method_ != nullptr; }
    bool operator==(const ZTSelector& other) const { return method_ == other.method_; }
    std::string_view name() const { return name_; }

    // Whether target is an object of the selector's class (or of a subclass).
    bool acceptsTarget(const ZTObject* target) const { return target && accepts_ && accepts_(target); }
    // Raises ZTInvalidArgumentException, naming both classes, when target is not
    // of the selector's class. `where` names the registering operation.
    void checkTarget(const ZTObject* target, const char* where) const {
        if (!method_ || !target || acceptsTarget(target)) return;
        throw ZTException(ZTInvalidArgumentException,
                          std::string(where) + ": selector " + std::string(name_) + " belongs to " +
                              ztdetail::demangledName(classType_->name()) + ", not to " + target->className() +
                              "; pass a target of that class or a selector of the target's class");
    }

private:
    Method method_ = nullptr;
    std::string_view name_;
    bool (*accepts_)(const ZTObject*) = nullptr;
    const std::type_info* classType_ = nullptr;
};

// The selector of Class::member, with Class in its type for compile-time checks.
template <class C, class Signature>
class ZTClassSelector : public ZTSelector<Signature> {
public:
    using Class = C;
    using ZTSelector<Signature>::ZTSelector;
};

template <class C, class R, class... Args>
ZTClassSelector<C, R(Args...)> ztSelector(R (C::*method)(Args...), std::string_view name) {
    return ZTClassSelector<C, R(Args...)>(method, name);
}

// ZT_SELECTOR(Class, member): the selector of Class::member, named "member".
#define ZT_SELECTOR(Class, member) ztSelector(&Class::member, #member)

// Refuses at compile time a target whose static class can never be of the
// selector's class, and at run time one that is not.
template <class T, class C, class Signature>
void ztCheckSelectorTarget(const T* target, const ZTClassSelector<C, Signature>& selector, const char* where) {
    static_assert(std::is_base_of_v<C, T> || std::is_base_of_v<T, C>,
                  "the selector belongs to a class unrelated to the target's");
    selector.checkTarget(target, where);
}

using ZTBlock = std::function<void()>;
