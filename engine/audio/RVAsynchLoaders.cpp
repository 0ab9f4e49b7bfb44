#include "engine/audio/RVAsynchLoaders.h"

#include <thread>

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVUtilities.h"
#include "engine/core/base/ZTTaskQueue.h"

namespace {

// Runs the worker's main on a new thread, then releases it on the main thread.
template <class Worker>
void runDetached(Ref<Worker> held) {
    if (!held) return;
    // The worker reports to the main task queue, which belongs to this thread.
    ZTTaskQueue::main();
    // The thread owns the worker's reference and hands it back to the main
    // thread, where objects are released.
    Worker* worker = held.detach();
    std::thread([worker] {
        worker->main();
        ZTTaskQueue::main().post([worker] { worker->release(); });
    }).detach();
}

}  // namespace

RVBufferLoadRequest* RVBufferLoadRequest::requestWithSoundId(int soundId, const std::string& filePath) {
    return ztCreate<RVBufferLoadRequest>(ZT_INIT(init, soundId, filePath));
}

bool RVBufferLoadRequest::init(int soundId, const std::string& filePath) {
    soundId_ = soundId;
    filePath_ = filePath;
    return true;
}

void RVAsynchBufferLoader::start(const std::vector<Ref<RVBufferLoadRequest>>& loadRequests,
                                 RVSoundEngine* soundEngine) {
    runDetached(ztMake<RVAsynchBufferLoader>(ZT_INIT(init, loadRequests, soundEngine)));
}

bool RVAsynchBufferLoader::init(const std::vector<Ref<RVBufferLoadRequest>>& loadRequests,
                                RVSoundEngine* soundEngine) {
    loadRequests_ = loadRequests;
    soundEngine_ = soundEngine;
    return true;
}

void RVAsynchBufferLoader::main() {
    soundEngine_->setAsynchLoadProgress(0.0f);
    const float increment = loadRequests_.empty() ? 0.0f : 1.0f / float(loadRequests_.size());
    float progress = 0.0f;
    for (const Ref<RVBufferLoadRequest>& request : loadRequests_) {
        soundEngine_->loadBuffer(request->soundId(), request->filePath());
        progress += increment;
        soundEngine_->setAsynchLoadProgress(progress);
    }
    soundEngine_->setAsynchLoadProgress(1.0f);
    RVUtilities::postOnMainThread(kRVN_AsynchLoadComplete);
}

void RVAsynchInitialiser::start() { runDetached(ztMake<RVAsynchInitialiser>()); }

void RVAsynchInitialiser::main() { RVAudioManager::sharedManager(); }
