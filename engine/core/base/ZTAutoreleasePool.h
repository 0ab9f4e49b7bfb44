#pragma once
// Autorelease pools. Each thread has a stack of pools with one base pool that
// is never popped; autorelease() hands a reference to the innermost pool.
// The director drains the main thread's pools after every frame and after
// every batch of platform events; a ZTAutoreleaseScope opens a nested pool
// that is drained when the scope ends.

#include <cstddef>
#include <vector>

class ZTObject;

class ZTAutoreleasePool {
public:
    void addObject(ZTObject* obj) { objects_.push_back(obj); }
    // Releases every object once, in the order they were added. Objects
    // autoreleased while draining (by destructors) are released in the same drain.
    void drain();
    std::size_t count() const { return objects_.size(); }

private:
    std::vector<ZTObject*> objects_;
    std::vector<ZTObject*> draining_;
};

class ZTPoolManager {
public:
    // The calling thread's pools.
    static ZTPoolManager& current();

    ZTAutoreleasePool& innermost() { return *pools_.back(); }
    void push();
    // Drains the innermost pool and removes it; the base pool stays.
    void pop();
    // Drains every pool of this thread, innermost first. The frame loop calls this.
    void drainAll();
    std::size_t depth() const { return pools_.size(); }

    ~ZTPoolManager();

private:
    ZTPoolManager();
    std::vector<ZTAutoreleasePool*> pools_;
};

class ZTAutoreleaseScope {
public:
    ZTAutoreleaseScope() { ZTPoolManager::current().push(); }
    ~ZTAutoreleaseScope() { ZTPoolManager::current().pop(); }
    ZTAutoreleaseScope(const ZTAutoreleaseScope&) = delete;
    ZTAutoreleaseScope& operator=(const ZTAutoreleaseScope&) = delete;
};
