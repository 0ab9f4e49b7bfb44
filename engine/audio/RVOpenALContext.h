#pragma once
// RVOpenALContext: one OpenAL output device with the context the audio
// library plays in. The sound engine makes it; the music channels' players
// keep it too, so the device stays open until the last of them is gone,
// whatever order they are released in.
//
// Which device: the default output device (OpenAL Soft's; with
// ALSOFT_DRIVERS=null a device that plays into nothing), or the one a device
// opener gives, which is how a test renders the mix itself through a loopback
// device. Without a device there is no context: the audio library then plays
// nothing and fails nowhere. ALSA's and OpenAL Soft's own messages about a
// device that would not open are kept quiet unless ALSOFT_LOGLEVEL is set.
//
// Reference counts are touched on the thread that creates the audio manager
// and on the main thread, never at the same time.

#include <AL/alc.h>

#include <functional>
#include <vector>

#include "engine/core/base/ZTObject.h"

class RVOpenALContext : public ZTObject {
    ZT_CLASS(RVOpenALContext)

public:
    // Opens a device for contexts made afterwards and may add context
    // attributes (a loopback device needs its sample format); the list holds
    // ALC_FREQUENCY already and is closed with 0 after the call. Answers null
    // when no device can be had.
    using DeviceOpener = std::function<ALCdevice*(std::vector<ALCint>& attributes)>;
    // An empty opener means the default output device.
    static void setDeviceOpener(DeviceOpener opener);

    // Opens a device, makes a context on it mixing at `frequency` Hz and makes
    // it current. False (nothing left open) when either fails.
    bool initWithFrequency(int frequency);

    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }
    // Makes the context current for the whole process.
    bool makeCurrent();
    bool isCurrent() const;
    // The live object whose context is current for the calling thread, or null.
    static RVOpenALContext* current();

protected:
    // Makes no context current when this one is, then destroys it and closes
    // the device.
    ~RVOpenALContext() override;

private:
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

// Makes a context current for the length of a scope (deleting sources and
// buffers needs their context), then puts back what was current before.
// This changes the process-wide context: main thread only.
class RVCurrentContextScope {
public:
    explicit RVCurrentContextScope(ALCcontext* context);
    ~RVCurrentContextScope();
    RVCurrentContextScope(const RVCurrentContextScope&) = delete;
    RVCurrentContextScope& operator=(const RVCurrentContextScope&) = delete;

private:
    ALCcontext* previous_ = nullptr;
    bool switched_ = false;
};

// Makes a context current for the calling thread only, for the length of a
// scope, then puts back the thread's previous one (OpenAL Soft's thread-local
// contexts). The music players' streaming threads and their calls on the main
// thread use it, so they act on their own context whatever else is current.
class RVThreadContextScope {
public:
    explicit RVThreadContextScope(ALCcontext* context);
    ~RVThreadContextScope();
    RVThreadContextScope(const RVThreadContextScope&) = delete;
    RVThreadContextScope& operator=(const RVThreadContextScope&) = delete;

private:
    ALCcontext* previous_ = nullptr;
    bool switched_ = false;
};
