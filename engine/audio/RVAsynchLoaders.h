#pragma once
// The audio library's two background workers: the loader of a list of sound
// buffers (RVSoundEngine::loadBuffersAsynchronously) and the maker of the
// shared audio manager (RVAudioManager::initAsynchronously). Each runs on a
// thread of its own and reports on the main thread: kRVN_AsynchLoadComplete
// and kRVN_AudioManagerInitialised are posted there, through the main task
// queue, since the notification centre is the main thread's.
//
// Reference counts are touched on the main thread only: a worker is made (and
// keeps what it needs) before its thread starts, and is released on the main
// thread after it has finished.

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class RVSoundEngine;

// One file to load into one sound id.
class RVBufferLoadRequest : public ZTObject {
    ZT_CLASS(RVBufferLoadRequest)

public:
    // Autoreleased.
    static RVBufferLoadRequest* requestWithSoundId(int soundId, const std::string& filePath);
    bool init(int soundId, const std::string& filePath);

    int soundId() const { return soundId_; }
    const std::string& filePath() const { return filePath_; }

protected:
    ~RVBufferLoadRequest() override = default;

private:
    int soundId_ = -1;
    std::string filePath_;
};

class RVAsynchBufferLoader : public ZTObject {
    ZT_CLASS(RVAsynchBufferLoader)

public:
    // Makes a loader of the requests into the engine and runs it on a new thread.
    static void start(const std::vector<Ref<RVBufferLoadRequest>>& loadRequests, RVSoundEngine* soundEngine);
    bool init(const std::vector<Ref<RVBufferLoadRequest>>& loadRequests, RVSoundEngine* soundEngine);

    // The work: loads each request's file in order, advancing the engine's
    // progress by 1/n after each (loaded or not), then sets it to 1 and posts
    // kRVN_AsynchLoadComplete.
    void main();

protected:
    ~RVAsynchBufferLoader() override = default;

private:
    std::vector<Ref<RVBufferLoadRequest>> loadRequests_;
    Ref<RVSoundEngine> soundEngine_;
};

class RVAsynchInitialiser : public ZTObject {
    ZT_CLASS(RVAsynchInitialiser)

public:
    // Runs a new initialiser on a new thread.
    static void start();
    bool init() { return true; }
    // The work: makes the shared manager with the configured mode.
    void main();

protected:
    ~RVAsynchInitialiser() override = default;
};
