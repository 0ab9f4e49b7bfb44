#pragma once
// Ref<T>: the owning smart pointer of ZTObjects. It retains what it is given,
// retains again on copy, and releases on reset and destruction. Every retained
// field is a Ref.
//
// A raw pointer never carries a reference of its own (objects cannot be made
// with a bare `new`; factories answer autoreleased objects, ztMake answers a
// Ref), so building or assigning a Ref from a raw pointer always retains, and
// is never a leak. A temporary Ref does not convert to a raw pointer: the
// object could be gone at the end of the statement. Keep it in a named Ref
// first.

#include <concepts>
#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/base/ZTObject.h"

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : ptr_(obj) { ztRetain(ptr_); }  // NOLINT: implicit, like an assignment to a retained field
    Ref(const Ref& other) : ptr_(other.ptr_) { ztRetain(ptr_); }
    Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.get()) {  // NOLINT: implicit upcast
        ztRetain(ptr_);
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : ptr_(other.detach()) {}  // NOLINT: implicit upcast
    ~Ref() { ztRelease(ptr_); }

    Ref& operator=(const Ref& other) {
        reset(other.ptr_);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
            ztRelease(old);
        }
        return *this;
    }
    Ref& operator=(T* obj) {
        reset(obj);
        return *this;
    }

    // Retains the new object before releasing the old one, so that assigning an
    // object to the field that already holds it never destroys it.
    void reset(T* obj = nullptr) {
        ztRetain(obj);
        T* old = std::exchange(ptr_, obj);
        ztRelease(old);
    }
    // Gives up the reference without releasing it: the caller now owns it.
    [[nodiscard]] T* detach() { return std::exchange(ptr_, nullptr); }

    T* get() const& { return ptr_; }
    T* get() const&& = delete;  // the temporary's object may be gone after the statement
    T* operator->() const& { return ptr_; }
    T& operator*() const& { return *ptr_; }
    // A temporary's object would outlive it only in the pool: ztMake<T>()->autorelease()
    // would hand the pool the reference the temporary releases. Name it first.
    T* operator->() const&& = delete;
    T& operator*() const&& = delete;
    explicit operator bool() const { return ptr_ != nullptr; }
    operator T*() const& { return ptr_; }  // NOLINT: lets a Ref stand where an object is passed
    operator T*() const&& = delete;        // keep a temporary Ref in a named one first

private:
    template <class U, class Init>
    friend Ref<U> ztMake(Init&& init);
    template <class U>
    friend class Ref;

    // Takes over a reference the caller already holds.
    static Ref adopt(T* obj) {
        Ref r;
        r.ptr_ = obj;
        return r;
    }

    T* ptr_ = nullptr;
};

// A new T made with init (ZT_INIT(member, args...) or any callable taking T&
// and answering bool), held by the answered Ref only; empty when init answers
// false. For objects that a field or a local keeps: no pool is involved.
template <class T, class Init>
Ref<T> ztMake(Init&& init) {
    return Ref<T>::adopt(ztdetail::createRetained<T>(std::forward<Init>(init)));
}

// A new T made with its init() when it has one, else just constructed.
template <class T>
Ref<T> ztMake() {
    return ztMake<T>([](T& obj) {
        if constexpr (requires { { obj.init() } -> std::same_as<bool>; }) {
            return obj.init();
        } else {
            return true;
        }
    });
}

template <class T>
struct std::hash<Ref<T>> {
    std::size_t operator()(const Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
