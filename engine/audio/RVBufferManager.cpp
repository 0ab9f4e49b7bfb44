/*
 * Gives each sound file an integer id and has the engine load or unload the buffer under it.
 * initWithEngine must run first, because loads and unloads go through the pointer it stores.
 */
#include "engine/audio/RVBufferManager.h"

#include "engine/audio/RVSoundEngine.h"

bool RVBufferManager::initWithEngine(RVSoundEngine* soundEngine) {
    soundEngine_ = soundEngine;
    loadedBuffers_.reserve(64);
    return true;
}

int RVBufferManager::bufferForFile(const std::string& filePath, bool create) {
    if (const auto found = loadedBuffers_.find(filePath); found != loadedBuffers_.end()) return found->second;
    if (!create) return -1;
    // With ids 0 to 2 handed out and 1 then released, the next new file gets 1 and the one after
    // it 3.
    int soundId = nextBufferId_;
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        ++nextBufferId_;
    }
    if (!soundEngine_->loadBuffer(soundId, filePath)) {
        freedBuffers_.push_back(soundId);
        return -1;
    }
    loadedBuffers_.emplace(filePath, soundId);
    return soundId;
}

void RVBufferManager::releaseBufferForFile(const std::string& filePath) {
    const auto found = loadedBuffers_.find(filePath);
    if (found == loadedBuffers_.end()) return;
    const int soundId = found->second;
    soundEngine_->unloadBuffer(soundId);
    loadedBuffers_.erase(found);
    freedBuffers_.push_back(soundId);
}
