#pragma once
// Selectors and blocks.
//
// A selector names one member function of a ZTObject subclass: it has an
// identity (two selectors made from the same member compare equal) and the
// model's name for descriptions, so that timers and call actions can be found
// again by (target, selector). It is called on a target object that must be of
// the class the member belongs to; the pair is always stored together.
//
//     auto sel = ZT_SELECTOR(MyLayer, tick);      // ZTSelector<void(float)>
//     sel(layer, 0.016f);
//
// A block is a std::function; copies of an action share what it captured, and
// a block that must keep an object alive captures a Ref.

#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/base/ZTObject.h"

template <class Signature>
class ZTSelector;

template <class R, class... Args>
class ZTSelector<R(Args...)> {
public:
    using Method = R (ZTObject::*)(Args...);

    ZTSelector() = default;
    template <class C>
    ZTSelector(R (C::*method)(Args...), std::string_view name)
        : method_(static_cast<Method>(method)), name_(name) {
        static_assert(std::is_base_of_v<ZTObject, C>, "selectors name members of ZTObject subclasses");
    }

    R operator()(ZTObject* target, Args... args) const { return (target->*method_)(std::forward<Args>(args)...); }

    explicit operator bool() const { return method_ != nullptr; }
    bool operator==(const ZTSelector& other) const { return method_ == other.method_; }
    std::string_view name() const { return name_; }

private:
    Method method_ = nullptr;
    std::string_view name_;
};

template <class C, class R, class... Args>
ZTSelector<R(Args...)> ztSelector(R (C::*method)(Args...), std::string_view name) {
    return ZTSelector<R(Args...)>(method, name);
}

// ZT_SELECTOR(Class, member): the selector of Class::member, named "member".
#define ZT_SELECTOR(Class, member) ztSelector(&Class::member, #member)

using ZTBlock = std::function<void()>;
