/*
 * Turns the game's audio calls into calls on the shared audio manager and its sound engine. Music
 * calls go straight to the manager; an effect call first asks the buffer manager for the sound id
 * of its file and then hands that id to the engine. init() fills the pointers that the other
 * methods use without a null check, so sharedEngine() has to run before them, and none may follow
 * end().
 */
#include "engine/audio/RVSimpleAudio.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVBufferManager.h"
#include "engine/audio/RVSoundEngine.h"

namespace {

// The class-wide state, guarded by gSimpleAudioMutex: the shared facade, the audio
// manager and its engine (both held by the manager) and the buffer-id manager
// (held here).
std::mutex gSimpleAudioMutex;
RVSimpleAudio* gSharedSimpleAudio = nullptr;
RVAudioManager* gManager = nullptr;
RVSoundEngine* gEngine = nullptr;
RVBufferManager* gBufferManager = nullptr;

}  // namespace

RVSimpleAudio* RVSimpleAudio::sharedEngine() {
    // The audio ends before the process does: OpenAL's own clean-up at exit
    // finds a device still open and the music channel's stream still calling
    // into it otherwise (an assertion in the library). Handlers registered now
    // run before the library's clean-up.
    static std::once_flag endAtExit;
    std::call_once(endAtExit, [] { std::atexit([] { RVSimpleAudio::end(); }); });
    std::lock_guard<std::mutex> lock(gSimpleAudioMutex);
    if (!gSharedSimpleAudio) gSharedSimpleAudio = ztMake<RVSimpleAudio>().detach();  // released by end()
    return gSharedSimpleAudio;
}

// Takes the pointer out under the lock, so that of two calls only one gets the instance. The
// releasing happens after the lock is dropped: the mutex is not recursive, and a release that led
// back to sharedEngine() would deadlock. A later sharedEngine() makes a new instance.
void RVSimpleAudio::end() {
    RVSimpleAudio* shared = nullptr;
    {
        std::lock_guard<std::mutex> lock(gSimpleAudioMutex);
        shared = std::exchange(gSharedSimpleAudio, nullptr);
        gManager = nullptr;
    }
    RVAudioManager::end();
    ztRelease(shared);
}

// Runs inside sharedEngine() with the class-wide lock held, so nothing here may call
// sharedEngine() or end(). The order matters: the manager supplies the engine, and the buffer
// manager is built on that engine.
bool RVSimpleAudio::init() {
    gManager = RVAudioManager::sharedManager();
    gEngine = gManager->soundEngine();
    gBufferManager = ztMake<RVBufferManager>(ZT_INIT(initWithEngine, gEngine)).detach();
    mute_ = false;
    enabled_ = true;
    return true;
}

// Gives back the one reference that init() detached; the engine and the manager were only
// borrowed.
RVSimpleAudio::~RVSimpleAudio() {
    ztRelease(std::exchange(gBufferManager, nullptr));
    gEngine = nullptr;
    gManager = nullptr;
}

RVAudioManager* RVSimpleAudio::audioManager() { return gManager; }
RVSoundEngine* RVSimpleAudio::soundEngine() { return gEngine; }
RVBufferManager* RVSimpleAudio::bufferManager() { return gBufferManager; }

// ---- Music -------------------------------------------------------------------------

void RVSimpleAudio::preloadBackgroundMusic(const std::string& filePath) { gManager->preloadBackgroundMusic(filePath); }

void RVSimpleAudio::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }

void RVSimpleAudio::playBackgroundMusic(const std::string& filePath, bool loop) {
    gManager->playBackgroundMusic(filePath, loop);
}

void RVSimpleAudio::stopBackgroundMusic() { gManager->stopBackgroundMusic(); }
void RVSimpleAudio::pauseBackgroundMusic() { gManager->pauseBackgroundMusic(); }
void RVSimpleAudio::resumeBackgroundMusic() { gManager->resumeBackgroundMusic(); }
void RVSimpleAudio::rewindBackgroundMusic() { gManager->rewindBackgroundMusic(); }
bool RVSimpleAudio::isBackgroundMusicPlaying() { return gManager->isBackgroundMusicPlaying(); }
bool RVSimpleAudio::willPlayBackgroundMusic() { return gManager->willPlayBackgroundMusic(); }

// ---- Effects -----------------------------------------------------------------------

ALuint RVSimpleAudio::playEffect(const std::string& filePath) { return playEffect(filePath, 1.0f, 0.0f, 1.0f); }

ALuint RVSimpleAudio::playEffect(const std::string& filePath, float pitch, float pan, float gain) {
    const int soundId = gBufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return kRVMute;
    return gEngine->playSound(soundId, 0, pitch, pan, gain, false);
}

// The argument is the OpenAL source name that playEffect() returned, not the engine's sound id.
// Sources are reused in turn, so an old handle may by now stand for a later effect and would stop
// that one.
void RVSimpleAudio::stopEffect(ALuint soundId) { gEngine->stopSound(soundId); }

void RVSimpleAudio::preloadEffect(const std::string& filePath) { gBufferManager->bufferForFile(filePath, true); }

void RVSimpleAudio::unloadEffect(const std::string& filePath) { gBufferManager->releaseBufferForFile(filePath); }

RVSoundSource* RVSimpleAudio::soundSourceForFile(const std::string& filePath) {
    const int soundId = gBufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    return gEngine->soundSourceForSound(soundId, 0);
}

// ---- Volumes, mute, enabled --------------------------------------------------------

float RVSimpleAudio::backgroundMusicVolume() { return gManager->backgroundMusic()->volume(); }

void RVSimpleAudio::setBackgroundMusicVolume(float volume) { gManager->backgroundMusic()->setVolume(volume); }

// While muted, this reads the gain that unmuting will restore, and setEffectsVolume() changes that
// stored gain without making a sound.
float RVSimpleAudio::effectsVolume() { return gEngine->masterGain(); }

void RVSimpleAudio::setEffectsVolume(float volume) { gEngine->setMasterGain(volume); }

// Compares with this object's own flag, which starts at false; a mute set directly on the manager
// is not noticed here.
void RVSimpleAudio::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    gManager->setMute(mute);
}

void RVSimpleAudio::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    gManager->setEnabled(enabled);
}
