#pragma once
// The process's one cache of a kind (sprite frames, animations): made on first
// use and dropped when the director ends, so that a director made afterwards
// starts with an empty one. `slot` is the cache's static holder. Main thread only.

#include "engine/core/base/Ref.h"
#include "engine/core/director/ZTDirector.h"

template <class T>
T* ztSharedCache(Ref<T>& slot) {
    if (!slot) {
        slot = ztMake<T>();
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            ZTDirector::addEndPurgeHook([&slot] { slot = nullptr; });
        }
    }
    return slot.get();
}
