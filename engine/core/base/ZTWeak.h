#pragma once
// ZTWeak<T>: a zeroing weak reference to a ZTObject. It keeps nothing alive:
// get() answers the object while it lives and null from the moment its last
// reference is released (also inside its own destructors). For targets,
// delegates and observers that an object points at without owning: a call-back
// whose target is gone is dropped, never made on freed memory.
//
//     ZTWeak<MyLayer> target(layer);
//     ...
//     if (Ref<MyLayer> t = target.lock()) t->replyArrived(reply);
//
// Main thread only, like every object.

#include <utility>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

template <class T>
class ZTWeak {
public:
    ZTWeak() = default;
    ZTWeak(std::nullptr_t) {}
    ZTWeak(T* obj) : block_(ztdetail::Access::weakBlock(obj)) { hold(); }  // NOLINT: implicit like a plain pointer
    ZTWeak(const Ref<T>& obj) : ZTWeak(obj.get()) {}                      // NOLINT
    ZTWeak(const ZTWeak& other) : block_(other.block_) { hold(); }
    ZTWeak(ZTWeak&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ~ZTWeak() { drop(); }

    ZTWeak& operator=(const ZTWeak& other) {
        ZTWeak copy(other);
        std::swap(block_, copy.block_);
        return *this;
    }
    ZTWeak& operator=(ZTWeak&& other) noexcept {
        if (this != &other) {
            drop();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    ZTWeak& operator=(T* obj) { return *this = ZTWeak(obj); }

    // The object, or null once it is gone. Do not keep the raw pointer past the
    // current call; lock() when the call may release it.
    T* get() const { return block_ && block_->object ? static_cast<T*>(block_->object) : nullptr; }
    // A strong reference for the length of a call-back, or an empty Ref.
    Ref<T> lock() const { return Ref<T>(get()); }
    bool expired() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { drop(); }

    // Whether this handle was made from obj (and obj still lives).
    bool refersTo(const ZTObject* obj) const { return obj && block_ && block_->object == obj; }

private:
    void hold() { ztdetail::Access::holdWeak(block_); }
    void drop() { ztdetail::Access::dropWeak(std::exchange(block_, nullptr)); }

    ztdetail::WeakBlock* block_ = nullptr;
};
