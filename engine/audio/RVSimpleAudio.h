#pragma once
// RVSimpleAudio: the small audio interface the game plays everything through:
// one music channel (the audio manager's channel 0) and sound effects named by
// file (buffers of the sound engine, one per file, loaded on first use), with
// volumes, mute and enabled.
//
// One shared instance, made on first use under a class-wide lock and kept
// until end(). Main thread only otherwise.

#include <AL/al.h>

#include <string>

#include "engine/core/base/ZTObject.h"

class RVAudioManager;
class RVBufferManager;
class RVSoundEngine;
class RVSoundSource;

class RVSimpleAudio : public ZTObject {
    ZT_CLASS(RVSimpleAudio)

public:
    // The shared instance; the first call makes the shared audio manager too.
    static RVSimpleAudio* sharedEngine();
    // Lets the facade and the shared audio manager go.
    static void end();

    bool init();

    void preloadBackgroundMusic(const std::string& filePath);
    // Loops for ever.
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    // Pitch 1, pan 0, gain 1.
    ALuint playEffect(const std::string& filePath);
    // Loads the file on its first use and plays it once in source group 0:
    // the OpenAL source playing it, or kRVMute (also for a file that cannot
    // be read) or kRVNoSource.
    ALuint playEffect(const std::string& filePath, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    // Loads the file's buffer now.
    void preloadEffect(const std::string& filePath);
    // Unloads it and frees its sound id.
    void unloadEffect(const std::string& filePath);
    // A reserved source for the file's buffer in group 0 (autoreleased), or null.
    RVSoundSource* soundSourceForFile(const std::string& filePath);

    // The music channel's volume, 0..1.
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    // The sound engine's master gain, 0..1.
    float effectsVolume();
    void setEffectsVolume(float volume);
    bool mute() const { return mute_; }
    // A new value goes to the audio manager (engine and both channels).
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The class-wide parts, while the shared instance exists.
    static RVAudioManager* audioManager();
    static RVSoundEngine* soundEngine();
    static RVBufferManager* bufferManager();

protected:
    ~RVSimpleAudio() override;

private:
    bool mute_ = false;
    bool enabled_ = true;
};
