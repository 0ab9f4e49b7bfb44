/*
 * Streams one audio file through an OpenAL source by cycling a few buffers between freeBuffers_
 * and queue_. The player's own thread or a service() call runs serviceLocked, which takes back
 * played buffers, has fillBuffer decode into them and spots the end of the last play. The decoder
 * runs ahead of the sound, so the heard position is worked out from the front of queue_, not from
 * decodePosition_. mutex_ guards the stream between the two threads, and finishes reach the
 * delegate through a shared Link.
 */
#include "engine/audio/RVAudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/audio/RVAudioFile.h"
#include "engine/audio/RVOpenALContext.h"
#include "engine/core/base/ZTTaskQueue.h"

namespace {

// How often the streaming thread tops the queue up: far inside the length of
// one buffer (8192 frames, 0.19 s at 44.1 kHz), so the queue never runs dry.
constexpr auto kServicePeriod = std::chrono::milliseconds(20);

}  // namespace

std::unique_ptr<RVAudioPlayer> RVAudioPlayer::playerWithContentsOfFile(const std::string& path) {
    // The finished call-backs go to the main task queue: it belongs to this thread.
    ZTTaskQueue::main();
    RVOpenALContext* context = RVOpenALContext::current();
    if (!context) return nullptr;
    std::unique_ptr<RVAudioDecoder> decoder = RVAudioDecoder::openFile(path);
    // Only mono and stereo have a format below, so files with more channels are refused.
    if (!decoder || decoder->channels() > 2) return nullptr;

    std::unique_ptr<RVAudioPlayer> player(new RVAudioPlayer());
    player->path_ = path;
    player->context_ = context;
    player->channels_ = decoder->channels();
    player->sampleRate_ = decoder->sampleRate();
    player->totalFrames_ = decoder->frames();
    player->format_ = player->channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    player->decoder_ = std::move(decoder);
    // Room for one full buffer of interleaved samples: 8192 frames in stereo are 16384 values.
    player->scratch_.resize(std::size_t(kFramesPerBuffer) * std::size_t(player->channels_));
    {
        RVThreadContextScope scope(context->context());
        // Drops any older error, so the check after alGenSources sees only that call's result.
        alGetError();
        alGenSources(1, &player->source_);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        alGenBuffers(kQueuedBuffers, player->buffers_);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &player->source_);
            return nullptr;
        }
        // Music is not placed in space: no distance, no panning.
        alSourcei(player->source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(player->source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(player->source_, AL_ROLLOFF_FACTOR, 0.0f);
        alGetError();
    }
    player->freeBuffers_.assign(std::begin(player->buffers_), std::end(player->buffers_));
    player->link_ = std::make_shared<Link>();
    player->link_->player = player.get();
    // Started last, because run() uses the context, the decoder, the source and the buffers from
    // its first pass on.
    player->thread_ = std::thread([p = player.get()] { p->run(); });
    return player;
}

RVAudioPlayer::~RVAudioPlayer() {
    {
        // Set under the mutex so that the thread cannot miss it between testing quit_ and starting
        // to wait, which would leave the join hanging.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // A finish may still be waiting in the main queue; it holds the Link, finds no player in it
    // and does nothing.
    if (link_) link_->player = nullptr;
    if (!context_) return;
    RVThreadContextScope scope(context_->context());
    alSourceStop(source_);
    // OpenAL does not delete a buffer that is still attached to a source, so the queue is detached
    // first.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kQueuedBuffers, buffers_);
    alGetError();
}

// Holds the mutex except during the two waits, which is when the calls from the main thread get
// their turn. An idle player waits without a time limit until play() or the destructor wakes it;
// any other wake-up just tests the flags again.
void RVAudioPlayer::run() {
    RVThreadContextScope scope(context_->context());
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!playing_) {
            wake_.wait(lock);
            continue;
        }
        bool successfully = true;
        if (serviceLocked(&successfully)) postFinish(successfully);
        wake_.wait_for(lock, kServicePeriod);
    }
}

void RVAudioPlayer::postFinish(bool successfully) {
    // The Link is captured by value and outlives the player if need be. Player and delegate are
    // looked up when the task runs, so a delegate changed meanwhile gets the call.
    ZTTaskQueue::main().post([link = link_, successfully] {
        if (link->player && link->player->delegate_) {
            link->player->delegate_->audioPlayerDidFinishPlaying(link->player, successfully);
        }
    });
}

// May run beside the streaming thread: the mutex lets one of them in at a time, and whichever sees
// the end clears playing_, so the finish is posted once.
void RVAudioPlayer::service() {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    bool successfully = true;
    if (serviceLocked(&successfully)) postFinish(successfully);
}

bool RVAudioPlayer::serviceLocked(bool* successfully) {
    if (!playing_) return false;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL gives buffers back in the order they were queued, so the front of queue_ is the one
    // just unqueued.
    for (; processed > 0 && !queue_.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        queue_.pop_front();
        freeBuffers_.push_back(buffer);
    }
    while (!ended_ && !freeBuffers_.empty() && fillBuffer(freeBuffers_.back())) freeBuffers_.pop_back();

    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    alGetError();
    if (state == AL_PLAYING) return false;
    if (!queue_.empty()) {
        // The queue ran dry before it was topped up: play on from the new audio.
        alSourcePlay(source_);
        return false;
    }
    if (!ended_) return false;
    // Reached when the source has stopped, the queue is empty and the decoder has nothing more to
    // give, so a finish is not reported while audio is still queued.
    playing_ = false;
    *successfully = !decodeError_;
    // Resets decodeError_, so the result has to be taken from it first. It also restores the loops
    // for the next play.
    rewindDecoder();
    return true;
}

// Fills one buffer, across the end of the file if loops are left. With an endlessly looped file of
// 10000 frames, the first buffer takes frames 0 to 8191; the second takes the last 1808 and then
// 6384 from the start, is recorded with startFrame 8192 and leaves decodePosition_ at 6384.
bool RVAudioPlayer::fillBuffer(ALuint buffer) {
    const std::int64_t startFrame = decodePosition_;
    std::int64_t filled = 0;
    bool justRewound = false;
    while (filled < kFramesPerBuffer && !ended_) {
        const std::int64_t n =
            decoder_->readFrames16(scratch_.data() + filled * channels_, kFramesPerBuffer - filled);
        if (n < 0) {
            decodeError_ = true;
            ended_ = true;
            break;
        }
        if (n > 0) {
            justRewound = false;
            decodePosition_ += n;
            filled += n;
            continue;
        }
        // The end of the file: once more from the start while loops are left.
        if (loopsLeft_ == 0 || justRewound || !decoder_->seekToFrame(0)) {
            ended_ = true;
            break;
        }
        // A count of 2 gives three plays in all; -1 is not counted down and so never reaches 0.
        if (loopsLeft_ > 0) --loopsLeft_;
        decodePosition_ = 0;
        // If the next read gives nothing either, the file has no frames to offer, and this flag
        // ends the loop instead of seeking for ever.
        justRewound = true;
    }
    // The buffer stays in freeBuffers_, as the callers remove it only on true. A part-filled last
    // buffer is still queued.
    if (filled == 0) return false;
    // The size is in bytes, two per sample: a full stereo buffer is 8192 * 2 * 2 = 32768.
    alBufferData(buffer, format_, scratch_.data(), ALsizei(filled * channels_ * 2), sampleRate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    queue_.push_back({buffer, startFrame});
    return true;
}

// The source is stopped first because OpenAL refuses to change the buffer of a playing or paused
// one; setting it to 0 then drops the whole queue. The decoder stays where it is, ahead of what
// was heard, so a caller that wants another position has to seek.
void RVAudioPlayer::clearQueue() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (const Queued& queued : queue_) freeBuffers_.push_back(queued.buffer);
    queue_.clear();
    alGetError();
}

void RVAudioPlayer::startStream() {
    clearQueue();
    while (!ended_ && !freeBuffers_.empty() && fillBuffer(freeBuffers_.back())) freeBuffers_.pop_back();
    if (!queue_.empty()) alSourcePlay(source_);
}

void RVAudioPlayer::rewindDecoder() {
    clearQueue();
    decoder_->seekToFrame(0);
    decodePosition_ = 0;
    ended_ = false;
    decodeError_ = false;
    loopsLeft_ = numberOfLoops_;
}

bool RVAudioPlayer::prepareToPlay() {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    // Audio that is already queued is kept, so a second call decodes nothing. The source is not
    // started; play() does that.
    if (queue_.empty()) {
        while (!ended_ && !freeBuffers_.empty() && fillBuffer(freeBuffers_.back())) freeBuffers_.pop_back();
    }
    return !queue_.empty();
}

bool RVAudioPlayer::play() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        RVThreadContextScope scope(context_->context());
        if (playing_) return true;
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // A paused or freshly prepared source goes on with its queued audio; otherwise the queue
        // is filled from the decoder's position.
        if (!queue_.empty() && (state == AL_PAUSED || state == AL_INITIAL)) {
            alSourcePlay(source_);
        } else {
            startStream();
        }
        // Nothing could be decoded, so the player stays idle and the thread is not woken.
        if (queue_.empty()) return false;
        playing_ = true;
    }
    wake_.notify_all();
    return true;
}

void RVAudioPlayer::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    if (!playing_) return;
    alSourcePause(source_);
    alGetError();
    playing_ = false;
}

void RVAudioPlayer::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    // The position stays where the play was; the queued audio goes.
    const std::int64_t frame = currentFrameLocked();
    clearQueue();
    decoder_->seekToFrame(frame);
    decodePosition_ = frame;
    ended_ = false;
    playing_ = false;
}

bool RVAudioPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
}

double RVAudioPlayer::duration() const { return sampleRate_ > 0 ? double(totalFrames_) / sampleRate_ : 0.0; }

double RVAudioPlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    return sampleRate_ > 0 ? double(currentFrameLocked()) / sampleRate_ : 0.0;
}

std::int64_t RVAudioPlayer::currentFrameLocked() const {
    std::int64_t frame = decodePosition_;
    if (!queue_.empty()) {
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        // OpenAL counts the offset from the start of the first buffer still queued. In a file of
        // 10000 frames, startFrame 8192 and offset 3000 give 11192, which the remainder below
        // turns into frame 1192.
        frame = queue_.front().startFrame + offset;
    }
    // A buffer that holds the seam of a loop runs past the end of the file.
    return totalFrames_ > 0 ? frame % totalFrames_ : frame;
}

void RVAudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    // At 44100 Hz, 2.5 s is frame 110250. Negative times become 0, and times past the end become
    // the end.
    const std::int64_t frame = std::clamp<std::int64_t>(std::int64_t(seconds * sampleRate_), 0, totalFrames_);
    clearQueue();
    decoder_->seekToFrame(frame);
    decodePosition_ = frame;
    ended_ = false;
    // At the end with no loops left nothing gets queued, and the next service pass reports the
    // finish. A player that is not playing fills its queue at the next play or prepareToPlay.
    if (playing_) startStream();
}

float RVAudioPlayer::volume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

void RVAudioPlayer::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    RVThreadContextScope scope(context_->context());
    volume_ = volume;
    alSourcef(source_, AL_GAIN, volume);
    alGetError();
}

int RVAudioPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return numberOfLoops_;
}

void RVAudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard<std::mutex> lock(mutex_);
    numberOfLoops_ = loops;
    // Counts afresh from where the decoder stands, not from the start of the play.
    loopsLeft_ = loops;
    // The queue may already hold the end of the file (prepared before the
    // loops were set): the decoder goes on from the start after it.
    if (ended_ && !decodeError_ && loops != 0) ended_ = false;
}
