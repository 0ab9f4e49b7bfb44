#include "engine/audio/RVOpenALContext.h"

#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Where no sound card answers, ALSA's configuration and OpenAL Soft's ALSA
// back-end each print why the default device would not open (nine lines on a
// machine without one) before we learn that there is no device; the sound
// engine says so in one line of its own. So, unless the user asked for OpenAL
// Soft's log (ALSOFT_LOGLEVEL set), both are kept quiet: OpenAL Soft reads its
// log level at its first call, and ALSA's messages go to a handler that drops
// them. OpenAL Soft has no call for its log level, only the variable; it is
// set once, before the first device is opened.
void quietAudioLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        snd_lib_error_set_handler(&dropAlsaError);
    });
}

std::mutex gOpenerMutex;
RVOpenALContext::DeviceOpener gOpener;

// The live contexts, to find the object of the current one.
std::mutex gLiveMutex;
std::vector<RVOpenALContext*> gLive;

// OpenAL Soft's thread-local contexts; null where the library lacks them.
struct ThreadContextCalls {
    PFNALCSETTHREADCONTEXTPROC set = nullptr;
    PFNALCGETTHREADCONTEXTPROC get = nullptr;
};
const ThreadContextCalls& threadContextCalls() {
    static const ThreadContextCalls calls = [] {
        ThreadContextCalls c;
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            c.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            c.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        if (!c.set || !c.get) c = ThreadContextCalls{};
        return c;
    }();
    return calls;
}

}  // namespace

void RVOpenALContext::setDeviceOpener(DeviceOpener opener) {
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    gOpener = std::move(opener);
}

bool RVOpenALContext::initWithFrequency(int frequency) {
    // The mixing rate goes to the context; the phone set it on its mixer instead.
    std::vector<ALCint> attributes{ALC_FREQUENCY, frequency};
    quietAudioLibraries();
    {
        std::lock_guard<std::mutex> lock(gOpenerMutex);
        device_ = gOpener ? gOpener(attributes) : alcOpenDevice(nullptr);
    }
    if (!device_) return false;
    attributes.push_back(0);
    context_ = alcCreateContext(device_, attributes.data());
    if (!context_ || !alcMakeContextCurrent(context_)) {
        if (context_) alcDestroyContext(context_);
        context_ = nullptr;
        alcCloseDevice(std::exchange(device_, nullptr));
        return false;
    }
    std::lock_guard<std::mutex> lock(gLiveMutex);
    gLive.push_back(this);
    return true;
}

RVOpenALContext* RVOpenALContext::current() {
    ALCcontext* context = alcGetCurrentContext();
    if (!context) return nullptr;
    std::lock_guard<std::mutex> lock(gLiveMutex);
    const auto found = std::find_if(gLive.begin(), gLive.end(), [&](auto* c) { return c->context_ == context; });
    return found == gLive.end() ? nullptr : *found;
}

bool RVOpenALContext::makeCurrent() { return context_ && alcMakeContextCurrent(context_); }

bool RVOpenALContext::isCurrent() const { return context_ && alcGetCurrentContext() == context_; }

RVOpenALContext::~RVOpenALContext() {
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        gLive.erase(std::remove(gLive.begin(), gLive.end(), this), gLive.end());
    }
    if (context_) {
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

RVCurrentContextScope::RVCurrentContextScope(ALCcontext* context) : previous_(alcGetCurrentContext()) {
    if (context && context != previous_) switched_ = alcMakeContextCurrent(context);
}

RVCurrentContextScope::~RVCurrentContextScope() {
    if (switched_) alcMakeContextCurrent(previous_);
}

RVThreadContextScope::RVThreadContextScope(ALCcontext* context) {
    const ThreadContextCalls& calls = threadContextCalls();
    if (!calls.set || !context) return;
    previous_ = calls.get();
    if (previous_ != context) switched_ = calls.set(context);
}

RVThreadContextScope::~RVThreadContextScope() {
    if (switched_) threadContextCalls().set(previous_);
}
