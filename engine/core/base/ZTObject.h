#pragma once
// The root of every engine and game object: an intrusive reference count.
//
// A new object starts with one reference, held by whoever created it.
// retain() adds one, release() drops one and destroys the object at zero,
// autorelease() hands one reference to the current autorelease pool, which the
// director drains after every frame and after every batch of platform events
// (the end of the current event). Objects are used on the main thread only;
// neither the count nor the weak handles are atomic.
//
// Creation is two-phase and goes through one place: a trivial constructor,
// then an init member that answers false on failure. Every class declares
// itself with ZT_CLASS(Class) as the first line of its body, and makes its
// objects with the helpers at the end of this file:
//
//     class MyLayer : public ZTLayer {
//         ZT_CLASS(MyLayer)
//     public:
//         static MyLayer* layerWithTitle(const std::string& t) {
//             return ztCreate<MyLayer>(ZT_INIT(initWithTitle, t));
//         }
//         bool initWithTitle(const std::string& t);
//     };
//
// ZT_CLASS also gives the class its own no-argument factories (node() for
// nodes, layer() for layers): MyLayer::node() makes a MyLayer with its own
// init(). A class without ZT_CLASS cannot be made by the helpers (a compile
// error names the fix), so a subclass never silently answers its base.
// Plain `new` of an object is refused outside the helpers: every object has an
// owner from its first line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

class ZTObject;
template <class T>
class Ref;

namespace ztdetail {
// The shared record behind the weak handles of one object: cleared when the
// object is destroyed, freed when the object and its last handle are gone.
struct WeakBlock {
    ZTObject* object;
    std::uint32_t handles;
};
struct Access;
}  // namespace ztdetail

template <class T, class Init>
T* ztCreate(Init&& init);

// ZT_CLASS(Class): first line of every ZTObject subclass's body. Leaves the
// access public.
#define ZT_CLASS(Class)                                                                      \
    /* The creation helpers may reach a protected constructor. */                            \
    friend struct ::ztdetail::Access;                                                        \
                                                                                             \
public:                                                                                      \
    using ZTSelf = Class;                                                                    \
    /* A new Class made with its init(), autoreleased (node classes). */                     \
    template <class ZTSelfT = Class>                                                         \
        requires std::is_same_v<ZTSelfT, Class> && requires { typename ZTSelfT::ZTNodeFamily; } \
    static ZTSelfT* node() {                                                                 \
        return ::ztCreate<ZTSelfT>([](ZTSelfT& o) { return o.init(); });                     \
    }                                                                                        \
    /* A new Class made with its init(), autoreleased (layer classes). */                    \
    template <class ZTSelfT = Class>                                                         \
        requires std::is_same_v<ZTSelfT, Class> && requires { typename ZTSelfT::ZTLayerFamily; } \
    static ZTSelfT* layer() {                                                                \
        return ::ztCreate<ZTSelfT>([](ZTSelfT& o) { return o.init(); });                     \
    }

// ZT_LOCAL_CLASS(Class): the same for a class defined inside a function (a
// test's probe), which cannot have the member templates of the factories.
#define ZT_LOCAL_CLASS(Class)              \
    friend struct ::ztdetail::Access;      \
                                           \
public:                                    \
    using ZTSelf [[maybe_unused]] = Class;

// An init member call for the creation helpers, overloads resolved as in any
// call: ztCreate<ZTSequence>(ZT_INIT(initOne, a, b)).
#define ZT_INIT(member, ...) [&](auto& ztObject_) -> bool { return ztObject_.member(__VA_ARGS__); }

class ZTObject {
    ZT_CLASS(ZTObject)

public:
    ZTObject() = default;
    ZTObject(const ZTObject&) = delete;
    ZTObject& operator=(const ZTObject&) = delete;

    void retain() { ++retainCount_; }
    void release();
    // Hands one reference to the current pool; answers the object for chaining.
    ZTObject* autorelease();
    std::uint32_t retainCount() const { return retainCount_; }

    // The class name, as descriptions print it ("ZTArray", "ZTGLProgram").
    std::string className() const;
    // "<ClassName = 0x...>" unless a class prints more.
    virtual std::string description() const;
    // Identity unless a class compares by value.
    virtual bool isEqual(const ZTObject* other) const { return this == other; }

protected:
    // Only release() destroys objects.
    virtual ~ZTObject() = default;

    // Objects are allocated by the creation helpers only (see the top of this file).
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) { ::operator delete(p); }

private:
    friend struct ztdetail::Access;
    std::uint32_t retainCount_ = 1;
    ztdetail::WeakBlock* weak_ = nullptr;
};

namespace ztdetail {
struct Access {
    template <class T>
    static T* allocate() {
        return new T();
    }
    static WeakBlock* weakBlock(ZTObject* obj);
    // One more handle on the block (null-safe).
    static void holdWeak(WeakBlock* block);
    // One handle less; frees the block with its last handle once the object is gone.
    static void dropWeak(WeakBlock* block);
};

template <class T>
inline constexpr bool declaresClass = std::is_same_v<typename T::ZTSelf, T>;

// Runs init on a new T; the caller owns the one reference of the answer, or gets
// null (object destroyed) when init answers false. An init that raises leaves
// nothing behind.
template <class T, class Init>
T* createRetained(Init&& init) {
    static_assert(std::is_base_of_v<ZTObject, T>, "only ZTObject subclasses are made this way");
    static_assert(declaresClass<T>,
                  "this class lacks ZT_CLASS(ItsName) as the first line of its body; without it, it would "
                  "be made as its base class");
    T* obj = Access::allocate<T>();
    bool ok = false;
    try {
        ok = std::forward<Init>(init)(*obj);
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
}  // namespace ztdetail

// Autoreleases obj (null-safe) and answers it with its own type: factories end with
// `return ztAutorelease(obj);`.
template <class T>
T* ztAutorelease(T* obj) {
    if (obj) obj->autorelease();
    return obj;
}

// A new T made with init (ZT_INIT(member, args...) or any callable taking T&
// and answering bool), autoreleased: what class factories answer. Null when
// init answers false.
template <class T, class Init>
T* ztCreate(Init&& init) {
    return ztAutorelease(ztdetail::createRetained<T>(std::forward<Init>(init)));
}

// Null-safe retain and release, as messages to nil are in the game's code.
inline void ztRetain(ZTObject* obj) {
    if (obj) obj->retain();
}
inline void ztRelease(ZTObject* obj) {
    if (obj) obj->release();
}

// Every user of objects needs the owning pointer and ztMake.
#include "engine/core/base/Ref.h"  // IWYU pragma: export
