/*
 * Holds the references handed over by autorelease and gives them back in rounds, pool by pool, on
 * the thread that owns the stack.
 */
#include "engine/core/base/ZTAutoreleasePool.h"

#include "engine/core/base/ZTObject.h"

void ZTAutoreleasePool::drain() {
    // A destructor may autorelease more objects into this pool: keep going
    // until a round adds nothing.
    while (!objects_.empty()) {
        // The swap leaves objects_ free to take what destructors add, so push_back cannot
        // invalidate the vector being walked.
        draining_.swap(objects_);
        for (ZTObject* obj : draining_) obj->release();
        draining_.clear();
    }
}

ZTPoolManager& ZTPoolManager::current() {
    thread_local ZTPoolManager manager;
    return manager;
}

ZTPoolManager::ZTPoolManager() { pools_.push_back(new ZTAutoreleasePool()); }

ZTPoolManager::~ZTPoolManager() {
    drainAll();
    for (ZTAutoreleasePool* pool : pools_) delete pool;
}

void ZTPoolManager::push() { pools_.push_back(new ZTAutoreleasePool()); }

void ZTPoolManager::pop() {
    // With one pool left, a pop only empties it, so innermost() still has a pool to answer.
    if (pools_.size() <= 1) {
        pools_.back()->drain();
        return;
    }
    ZTAutoreleasePool* pool = pools_.back();
    pool->drain();
    pools_.pop_back();
    delete pool;
}

void ZTPoolManager::drainAll() {
    for (auto it = pools_.rbegin(); it != pools_.rend(); ++it) (*it)->drain();
}
