#pragma once
// Running a block on a given thread. A ZTThread is the handle of a thread that
// owns a task queue; the director's running thread is ZTThread::mainThread(),
// whose queue is the main task queue that the frame loop runs between frames.
// This is the only way engine work crosses threads: the texture cache's
// loading queue delivers its results here, and GL work made elsewhere is sent
// to the director's thread.

#include <functional>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class ZTTaskQueue;

// A block of one object argument together with its argument.
class ZTObjectWith2Params : public ZTObject {
    ZT_CLASS(ZTObjectWith2Params)

public:
    using Block = std::function<void(ZTObject*)>;

    bool init() { return true; }

    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }
    // Retained.
    ZTObject* param() const { return param_.get(); }
    void setParam(ZTObject* param) { param_ = param; }

private:
    Block block_;
    Ref<ZTObject> param_;
};

class ZTThread {
public:
    using Block = std::function<void()>;

    // The main thread: the director's running thread.
    static ZTThread* mainThread();

    // A handle of the thread that owns `queue`; the queue must outlive the handle.
    explicit ZTThread(ZTTaskQueue& queue) : queue_(&queue) {}

    bool isCurrentThread() const;
    ZTTaskQueue& queue() const { return *queue_; }

    // performBlock(block, false).
    void performBlock(Block block);
    // Has this thread run the block at its next turn; with `waitUntilDone` the
    // caller blocks until it has run. Sent to the current thread with waiting,
    // the block runs at once inside the call.
    void performBlock(Block block, bool waitUntilDone);
    // Same, with the block's argument held in a ZTObjectWith2Params until the
    // block has run. The argument's reference count is touched on the calling
    // thread before the send and on this thread afterwards: the caller must not
    // use the object on another thread in between.
    void performBlock(ZTObjectWith2Params::Block block, ZTObject* object, bool waitUntilDone);

    // Run on this thread by the sends above.
    static void executeBlock(const Block& block);
    static void executeBlock2(ZTObjectWith2Params* holder);

private:
    ZTTaskQueue* queue_;
};
