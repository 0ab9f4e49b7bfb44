#pragma once
// RVAudioPlayer: the player of one long audio file (music), our counterpart of
// the phone's audio player. It decodes the file piece by piece into a short
// queue of OpenAL buffers on one streaming source, so a piece of music is
// never held whole in memory.
//
// A streaming thread of its own tops the queue up every few milliseconds while
// the player plays, loops the file as often as asked (seamlessly: the end and
// the start meet inside one buffer) and notices the end of the last play. The
// finished call-back then reaches the delegate on the main thread, through the
// main task queue. A caller that renders the mix itself (a loopback device)
// calls service() between two renders instead of waiting for that thread.
//
// Like the phone's player: stop and pause keep the play position (stop also
// drops the queued audio); the position goes back to 0 when a play finishes;
// numberOfLoops is the number of extra plays, -1 for ever.
//
// The player keeps the OpenAL context it was made in (the one current then)
// and makes it the thread's context for each of its calls. Made, used and
// destroyed on the main thread; its delegate is not retained and must outlive
// it (or be cleared first).

#include <AL/al.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/Ref.h"

class RVAudioDecoder;
class RVAudioPlayer;
class RVOpenALContext;

class RVAudioPlayerDelegate {
public:
    // A play came to its end (successfully false: the file could not be
    // decoded further).
    virtual void audioPlayerDidFinishPlaying(RVAudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(RVAudioPlayer* player) = 0;
    virtual void audioPlayerEndInterruption(RVAudioPlayer* player) = 0;

protected:
    ~RVAudioPlayerDelegate() = default;
};

class RVAudioPlayer {
public:
    // Frames per queued buffer, and buffers in the queue.
    static constexpr int kFramesPerBuffer = 8192;
    static constexpr int kQueuedBuffers = 4;

    // A player of the file (a full path) in the current OpenAL context; null
    // when the file cannot be decoded or no context is current.
    static std::unique_ptr<RVAudioPlayer> playerWithContentsOfFile(const std::string& path);
    ~RVAudioPlayer();
    RVAudioPlayer(const RVAudioPlayer&) = delete;
    RVAudioPlayer& operator=(const RVAudioPlayer&) = delete;

    // Decodes the start of the file into the queue.
    bool prepareToPlay();
    // Plays from the current position; true when started.
    bool play();
    void pause();
    void stop();
    bool isPlaying() const;

    // Seconds.
    double duration() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const;
    void setVolume(float volume);
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    RVAudioPlayerDelegate* delegate() const { return delegate_; }
    void setDelegate(RVAudioPlayerDelegate* delegate) { delegate_ = delegate; }

    // Moves played buffers back to the decoder, refills them and notices the
    // end of the last play. Any thread.
    void service();

    const std::string& path() const { return path_; }
    ALuint sourceId() const { return source_; }

private:
    // Delivers a finish to the player if it still exists when the main thread
    // gets to it (main thread only).
    struct Link {
        RVAudioPlayer* player = nullptr;
    };
    struct Queued {
        ALuint buffer;
        std::int64_t startFrame;
    };

    RVAudioPlayer() = default;
    void run();
    // All below with mutex_ held and the player's context current on the thread.
    bool fillBuffer(ALuint buffer);
    void startStream();
    void clearQueue();
    void rewindDecoder();
    // The frame of the file being heard.
    std::int64_t currentFrameLocked() const;
    // True when the last play just ended.
    bool serviceLocked(bool* successfully);
    // Hands the end of a play to the delegate on the main thread.
    void postFinish(bool successfully);

    std::string path_;
    Ref<RVOpenALContext> context_;
    std::unique_ptr<RVAudioDecoder> decoder_;
    ALenum format_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::int64_t totalFrames_ = 0;
    ALuint source_ = 0;
    ALuint buffers_[kQueuedBuffers] = {};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quit_ = false;
    bool playing_ = false;
    bool ended_ = false;       // the decoder has given the last frame of the last play
    bool decodeError_ = false;
    std::int64_t decodePosition_ = 0;  // next frame of the file to decode
    int numberOfLoops_ = 0;
    int loopsLeft_ = 0;
    float volume_ = 1.0f;
    std::deque<Queued> queue_;
    std::vector<ALuint> freeBuffers_;
    std::vector<std::int16_t> scratch_;

    RVAudioPlayerDelegate* delegate_ = nullptr;
    std::shared_ptr<Link> link_;
};
