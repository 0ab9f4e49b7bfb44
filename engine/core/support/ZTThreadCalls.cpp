#include "engine/core/support/ZTThreadCalls.h"

#include "engine/core/base/ZTTaskQueue.h"

ZTThread* ZTThread::mainThread() {
    static ZTThread thread(ZTTaskQueue::main());
    return &thread;
}

bool ZTThread::isCurrentThread() const { return queue_->isOwnerThread(); }

void ZTThread::performBlock(Block block) { performBlock(std::move(block), false); }

void ZTThread::performBlock(Block block, bool waitUntilDone) {
    // The queue keeps its own copy of the block until it has run.
    if (waitUntilDone) {
        queue_->postAndWait([block = std::move(block)] { executeBlock(block); });
    } else {
        queue_->post([block = std::move(block)] { executeBlock(block); });
    }
}

void ZTThread::performBlock(ZTObjectWith2Params::Block block, ZTObject* object, bool waitUntilDone) {
    // The holder is owned by the task, not by an autorelease pool: a pool of the
    // sending thread could drain it before the receiving thread has run it.
    auto holder = ztMake<ZTObjectWith2Params>(ZT_INIT(init));
    holder->setBlock(std::move(block));
    holder->setParam(object);
    Block task = [holder = std::move(holder)] { executeBlock2(holder.get()); };
    if (waitUntilDone) {
        queue_->postAndWait(std::move(task));
    } else {
        queue_->post(std::move(task));
    }
}

void ZTThread::executeBlock(const Block& block) {
    if (block) block();
}

void ZTThread::executeBlock2(ZTObjectWith2Params* holder) {
    if (holder && holder->block()) holder->block()(holder->param());
}
