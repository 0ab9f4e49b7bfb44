#pragma once
// RVBufferManager: maps sound files to the sound ids of their buffers in the
// sound engine. It loads each file once, hands out ids in order, and reuses
// freed ids last-in first-out, so an id is either never handed out (at or
// above nextBufferId), recorded for one file, or waiting on the free list.
//
// Main thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/ZTObject.h"

class RVSoundEngine;

class RVBufferManager : public ZTObject {
    ZT_CLASS(RVBufferManager)

public:
    // The engine is not retained: it must outlive the manager.
    bool initWithEngine(RVSoundEngine* soundEngine);

    // The file's sound id. A file not loaded yet is loaded now when `create`
    // is true (into the last freed id, or the next new one); a failed load
    // gives its id back. -1 when the file has no id (or its load failed).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id; nothing for an unknown file.
    void releaseBufferForFile(const std::string& filePath);

    int nextBufferId() const { return nextBufferId_; }
    const std::vector<int>& freedBuffers() const { return freedBuffers_; }

protected:
    ~RVBufferManager() override = default;

private:
    RVSoundEngine* soundEngine_ = nullptr;
    std::unordered_map<std::string, int> loadedBuffers_;
    std::vector<int> freedBuffers_;
    int nextBufferId_ = 0;
};
