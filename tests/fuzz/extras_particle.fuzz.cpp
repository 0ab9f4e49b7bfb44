// Fuzz target: particle files come with downloaded resources. Whatever the
// bytes, reading the property list, the emitter values and the inline
// picture (base64, then zlib or gzip, then PNG or JPEG) must not crash, and
// a system made from them must step without fault. The picture is decoded
// but not uploaded: the target has no GL context.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "engine/core/support/ZTPropertyList.h"
#include "engine/extras/particles/ZTParticleSystem.h"
#include "platform/image/Image.h"
#include "platform/plist/Plist.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

// A system that takes the inline picture without a texture.
class FuzzParticleSystem : public ZTParticleSystem {
    ZT_CLASS(FuzzParticleSystem)

protected:
    ~FuzzParticleSystem() override = default;
    bool loadTexture(const nlohmann::json& dictionary, const std::string& /*folder*/) override {
        if (const auto text = ztPlistString(ztPlistEntry(dictionary, "textureImageData"))) {
            platform::Image image;
            if (ztParticleInlineImage(*text, image) && image.width() == 0) std::abort();
        }
        return true;
    }
};

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(bytes[i]) << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

}  // namespace

// A gravity-mode and a radius-mode file, the second with an inline picture
// (a zlib stream of a few bytes that are no image: the decoder's refusal is
// reached too).
std::vector<FuzzSeed> fuzzSeeds() {
    using nlohmann::json;
    const std::uint8_t raw[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13};
    std::vector<std::uint8_t> packed(64);
    uLongf packedLength = packed.size();
    compress(packed.data(), &packedLength, raw, sizeof raw);
    packed.resize(packedLength);
    const json files[] = {
        {{"maxParticles", 50}, {"particleLifespan", 1}, {"duration", -1}, {"emitterType", 0}, {"gravityy", -9},
         {"speed", 40}, {"angleVariance", 180}, {"startParticleSize", 8}, {"finishParticleSize", -1},
         {"textureFileName", "fire.png"}},
        {{"maxParticles", 20}, {"particleLifespan", 2}, {"emitterType", 1}, {"maxRadius", 40}, {"minRadius", 0},
         {"rotatePerSecond", 90}, {"textureFileName", "none.png"}, {"textureImageData", base64(packed)}},
    };
    std::vector<FuzzSeed> seeds;
    for (const json& file : files) seeds.push_back(platform::writePlist(file, platform::PlistFormat::XML));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json dict = platform::readPlist(data, size);
    if (dict.is_discarded()) return 0;
    Ref<FuzzParticleSystem> system = ztMake<FuzzParticleSystem>(ZT_INIT(initWithDictionary, dict, ""));
    if (!system) return 0;
    if (system->totalParticles() == 0 || system->totalParticles() > kZTParticleMaxParticles) std::abort();
    for (int i = 0; i < 4; ++i) {
        system->update(1.0f / 30);
        if (system->particleCount() > system->totalParticles()) std::abort();
    }
    system->unscheduleUpdate();
    return 0;
}
