#pragma once
// The root of every engine and game object: an intrusive reference count.
//
// A new object starts with one reference, held by whoever created it.
// retain() adds one, release() drops one and destroys the object at zero,
// autorelease() hands one reference to the current autorelease pool, which the
// director drains after every frame and after every batch of platform events
// (the end of the current event). Objects are used on the main thread only;
// the count is not atomic.

#include <cstdint>
#include <string>
#include <utility>

class ZTObject {
public:
    ZTObject() = default;
    ZTObject(const ZTObject&) = delete;
    ZTObject& operator=(const ZTObject&) = delete;

    void retain() { ++retainCount_; }
    void release();
    // Hands one reference to the current pool; answers the object for chaining.
    ZTObject* autorelease();
    std::uint32_t retainCount() const { return retainCount_; }

    // The class name as the model prints it ("ZTArray", "ZTGLProgram").
    std::string className() const;
    // "<ClassName = 0x...>" unless a class prints more.
    virtual std::string description() const;
    // Identity unless a class compares by value.
    virtual bool isEqual(const ZTObject* other) const { return this == other; }

protected:
    // Only release() destroys objects.
    virtual ~ZTObject() = default;

private:
    std::uint32_t retainCount_ = 1;
};

// Autoreleases obj (null-safe) and answers it with its own type: factories end with
// `return ztAutorelease(obj);`.
template <class T>
T* ztAutorelease(T* obj) {
    if (obj) obj->autorelease();
    return obj;
}

// Two-phase creation without the autorelease: constructs a T and runs the given
// init member with the given arguments. Answers the object with the caller
// owning its one reference, or null (object destroyed) when init answers false;
// an init that raises leaves nothing behind.
template <class T, class Init, class... Args>
T* ztCreateRetained(Init init, Args&&... args) {
    T* obj = new T();
    bool ok = false;
    try {
        ok = (obj->*init)(std::forward<Args>(args)...);
    } catch (...) {
        obj->release();
        throw;
    }
    if (!ok) {
        obj->release();
        return nullptr;
    }
    return obj;
}

// The same, answering the object autoreleased: the class factories.
template <class T, class Init, class... Args>
T* ztCreate(Init init, Args&&... args) {
    return ztAutorelease(ztCreateRetained<T>(init, std::forward<Args>(args)...));
}

// Null-safe retain and release, as messages to nil are in the model.
inline void ztRetain(ZTObject* obj) { if (obj) obj->retain(); }
inline void ztRelease(ZTObject* obj) { if (obj) obj->release(); }
