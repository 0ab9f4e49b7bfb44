#pragma once
// Pieces of the audio tests: tones, sound files written on the spot, and a
// loopback output device that lets a test render the mix itself and look at
// the samples that would be heard (mono, 32-bit float, 44.1 kHz: a mono sound
// at gain g comes out as exactly g times its samples).

#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/RVAudioPlayer.h"
#include "engine/audio/RVOpenALContext.h"

namespace audiotest {

inline constexpr int kRate = 44100;

// `frames` samples of a sine tone at `hz`, 16-bit.
inline std::vector<std::int16_t> tone(int frames, double hz, double amplitude = 0.5) {
    std::vector<std::int16_t> samples(std::size_t(frames), 0);
    for (int i = 0; i < frames; ++i) {
        samples[std::size_t(i)] = std::int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / kRate)));
    }
    return samples;
}

// Writes 16-bit samples (channels interleaved) as a sound file of the given
// libsndfile format; answers the path.
inline std::string writeSound(const std::string& path, const std::vector<std::int16_t>& samples, int channels = 1,
                              int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int rate = kRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return path;
    sf_writef_short(file, samples.data(), sf_count_t(samples.size() / std::size_t(channels)));
    sf_close(file);
    return path;
}

// The pitch of a tone in Hz, from its zero crossings (silence before and after
// it is left out).
template <class Sample>
double pitchOf(const Sample* samples, std::size_t count, int rate = kRate) {
    std::size_t first = count, last = 0;
    int crossings = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (samples[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    if (last <= first) return 0.0;
    return crossings / 2.0 / (double(last - first + 1) / rate);
}

inline float largest(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// While it lives, every sound engine made plays into a loopback device, which
// the test drives: nothing is mixed until render() asks for it.
class LoopbackOutput {
public:
    LoopbackOutput() {
        open_ = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        EXPECT_TRUE(open_ && render_) << "OpenAL Soft without ALC_SOFT_loopback";
        RVOpenALContext::setDeviceOpener([this](std::vector<ALCint>& attributes) -> ALCdevice* {
            device_ = open_ ? open_(nullptr) : nullptr;
            attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                                 ALC_FLOAT_SOFT});
            return device_;
        });
    }
    ~LoopbackOutput() { RVOpenALContext::setDeviceOpener(nullptr); }
    LoopbackOutput(const LoopbackOutput&) = delete;
    LoopbackOutput& operator=(const LoopbackOutput&) = delete;

    // The device of the engine made last.
    ALCdevice* device() const { return device_; }

    // The next `frames` frames of the mix. The music players given are topped
    // up between chunks, as their streaming threads would.
    std::vector<float> render(int frames, std::initializer_list<RVAudioPlayer*> players = {}) {
        std::vector<float> out(std::size_t(frames), 0.0f);
        constexpr int kChunk = 1024;
        for (int done = 0; done < frames; done += kChunk) {
            for (RVAudioPlayer* player : players) {
                if (player) player->service();
            }
            render_(device_, out.data() + done, std::min(kChunk, frames - done));
        }
        for (RVAudioPlayer* player : players) {
            if (player) player->service();
        }
        return out;
    }

private:
    LPALCLOOPBACKOPENDEVICESOFT open_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    ALCdevice* device_ = nullptr;
};

}  // namespace audiotest

// Where OpenAL has no output device: the cases run again under
// ALSOFT_DRIVERS=none (a CTest of their own); in the other runs a device
// opener that finds none stands in.
class WithoutDevice : public ::testing::Test {
protected:
    WithoutDevice() {
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        if (!drivers || std::string(drivers) != "none") {
            RVOpenALContext::setDeviceOpener([](std::vector<ALCint>&) -> ALCdevice* { return nullptr; });
        }
    }
    ~WithoutDevice() override { RVOpenALContext::setDeviceOpener(nullptr); }
};
