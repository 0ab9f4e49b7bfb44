#pragma once
// Ref<T>: the owning smart pointer of ZTObjects. It retains what it is given,
// retains again on copy, and releases on reset and destruction. Every
// "retained" field of the model is a Ref.

#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/base/ZTObject.h"

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : ptr_(obj) { ztRetain(ptr_); }  // NOLINT: implicit on purpose, like an assignment in the model
    Ref(const Ref& other) : ptr_(other.ptr_) { ztRetain(ptr_); }
    Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()) { ztRetain(ptr_); }
    ~Ref() { ztRelease(ptr_); }

    // Takes over a reference the caller already holds (fresh `new`, ztCreateRetained).
    static Ref adopt(T* obj) {
        Ref r;
        r.ptr_ = obj;
        return r;
    }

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
    // Gives up the reference without releasing it.
    [[nodiscard]] T* detach() { return std::exchange(ptr_, nullptr); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    operator T*() const { return ptr_; }  // NOLINT: lets a Ref stand where the model passes the object

private:
    T* ptr_ = nullptr;
};

template <class T>
struct std::hash<Ref<T>> {
    std::size_t operator()(const Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
