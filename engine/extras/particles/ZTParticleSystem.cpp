/*
 * Runs the particle emitter: it sets up the records, reads particle files, and on each update
 * emits, ages, moves and removes particles. Living particles fill the front of one array, slots 0
 * to particleCount_ - 1; a birth takes the next slot and a death moves the last record into the
 * gap. The initialiser must come first, because it allocates that array and sets the defaults that
 * file values then overwrite. A step ends in the virtual hooks updateQuadWithParticle and
 * postStep, through which a subclass draws. Changing the texture or the blend pair passes through
 * updateBlendFunc, which fits the pair to the texture's alpha.
 */
#include "engine/extras/particles/ZTParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math/ZTPointMath.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/extras/particles/ZTParticleBatchNode.h"
#include "engine/extras/support/ZTBase64.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "engine/render/support/ZTZipUtils.h"
#include "platform/image/Image.h"

namespace {

// OpenGL's numbers for GL_ONE, GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, written out so that no GL
// header is needed here.
constexpr std::uint32_t kBlendOne = 1;
constexpr std::uint32_t kBlendSrcAlpha = 0x0302;
constexpr std::uint32_t kBlendOneMinusSrcAlpha = 0x0303;

// A fresh draw in [-1, 1).
float randomMinus1To1() { return float(random()) * (1.0f / 1073741824.0f) - 1.0f; }

// Keeps a varied colour channel in range: 0.9 + 0.4 gives 1, and 0.1 - 0.3 gives 0.
float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

}  // namespace

ZTParticleSystem::ZTParticleSystem() = default;

// Defined here and not in the header, which only forward-declares ZTTexture2D; the texture
// reference is released where that type is complete.
ZTParticleSystem::~ZTParticleSystem() = default;

bool ZTParticleSystem::init() { return initWithTotalParticles(150); }

bool ZTParticleSystem::initWithTotalParticles(std::uint32_t n) {
    if (!ZTNode::init()) return false;
    if (n == 0 || n > kZTParticleMaxParticles) return false;
    // Must precede the next line: reallocParticles reads allocatedParticles_ as the old size when
    // it copies records across.
    if (!reallocParticles(n)) return false;
    totalParticles_ = allocatedParticles_ = n;
    particleCount_ = 0;
    active_ = true;
    blendFunc_ = ztBlendFunc{kBlendOne, kBlendOneMinusSrcAlpha};
    positionType_ = kZTPositionTypeFree;
    emitterMode_ = kZTParticleModeGravity;
    autoRemoveOnFinish_ = false;
    scheduleUpdateWithPriority(1);
    return true;
}

bool ZTParticleSystem::reallocParticles(std::uint32_t n) {
    // The trailing parentheses zero the records, and nothrow turns a failed allocation into null.
    // The old array stays in place until the new one exists, so a failure loses nothing.
    std::unique_ptr<sZTParticle[]> fresh(new (std::nothrow) sZTParticle[n]());
    if (!fresh) return false;
    // Copies the smaller of the two sizes, so shrinking does not write past the new array and
    // growing does not read past the old one.
    if (particles_) std::memcpy(fresh.get(), particles_.get(), sizeof(sZTParticle) * std::min(n, allocatedParticles_));
    particles_ = std::move(fresh);
    return true;
}

bool ZTParticleSystem::initWithFile(const std::string& file) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(file);
    // A file that is not found becomes a null JSON value, which the dictionary reader refuses
    // because it is not an object.
    const nlohmann::json dictionary = path.empty() ? nlohmann::json() : ztDictionaryWithContentsOfFile(path);
    const std::size_t slash = file.find_last_of('/');
    // The folder comes from the name as given, not from the resolved path: "fx/fire.plist" gives
    // "fx", and "fire.plist" gives an empty folder.
    return initWithDictionary(dictionary, slash == std::string::npos ? std::string() : file.substr(0, slash));
}

bool ZTParticleSystem::initWithDictionary(const nlohmann::json& dictionary) {
    return initWithDictionary(dictionary, "");
}

bool ZTParticleSystem::initWithDictionary(const nlohmann::json& d, const std::string& folder) {
    if (!d.is_object()) return false;
    auto f = [&d](const char* key) { return ztPlistFloat(ztPlistEntry(d, key)); };
    auto i = [&d](const char* key) { return ztPlistInt(ztPlistEntry(d, key)); };
    auto colour = [&f](const char* r, const char* g, const char* b, const char* a) {
        return ztColor4F{f(r), f(g), f(b), f(a)};
    };

    const int maxParticles = i("maxParticles");
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one. The initialiser runs before the other keys are read because it resets the blend pair,
    // mode and position type.
    if (maxParticles <= 0 || !initWithTotalParticles(std::uint32_t(maxParticles))) return false;

    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    duration_ = f("duration");
    blendFunc_.src = std::uint32_t(i("blendFuncSource"));
    blendFunc_.dst = std::uint32_t(i("blendFuncDestination"));
    startColor_ = colour("startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha");
    startColorVar_ = colour("startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
                            "startColorVarianceAlpha");
    endColor_ = colour("finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha");
    endColorVar_ = colour("finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue",
                          "finishColorVarianceAlpha");
    startSize_ = f("startParticleSize");
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize");
    endSizeVar_ = f("finishParticleSizeVariance");
    setPosition(CGPoint{f("sourcePositionx"), f("sourcePositiony")});
    posVar_ = CGPoint{f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    startSpin_ = f("rotationStart");
    startSpinVar_ = f("rotationStartVariance");
    endSpin_ = f("rotationEnd");
    endSpinVar_ = f("rotationEndVariance");
    emitterMode_ = i("emitterType");
    // Only the values of the file's own mode are stored. Both modes share slots, so writing both
    // would clobber them: speed and end radius, for example, are both mode_[2].
    if (emitterMode_ == kZTParticleModeRadius) {
        // Particles travel from maxRadius to minRadius, so the file's maximum is the start. The
        // end radius gets no variance.
        setStartRadius(f("maxRadius"));
        setStartRadiusVar(f("maxRadiusVariance"));
        setEndRadius(f("minRadius"));
        setEndRadiusVar(0);
        setRotatePerSecond(f("rotatePerSecond"));
        setRotatePerSecondVar(f("rotatePerSecondVariance"));
    } else if (emitterMode_ == kZTParticleModeGravity) {
        setGravity(CGPoint{f("gravityx"), f("gravityy")});
        setSpeed(f("speed"));
        setSpeedVar(f("speedVariance"));
        setRadialAccel(f("radialAcceleration"));
        setRadialAccelVar(f("radialAccelVariance"));
        setTangentialAccel(f("tangentialAcceleration"));
        setTangentialAccelVar(f("tangentialAccelVariance"));
    }
    life_ = f("particleLifespan");
    lifeVar_ = f("particleLifespanVariance");
    // The rate at which births balance deaths with the system full: 500 particles living 2 seconds
    // need 250 a second. It needs life_ to be read first.
    emissionRate_ = float(totalParticles_) / life_;

    if (batchNode_) return true;
    opacityModifyRGB_ = false;
    return loadTexture(d, folder);
}

bool ZTParticleSystem::loadTexture(const nlohmann::json& d, const std::string& folder) {
    const std::optional<std::string> named = ztPlistString(ztPlistEntry(d, "textureFileName"));
    // A name is required even when the picture is inline, because the inline picture is handed to
    // the texture cache under that name.
    if (!named || named->empty()) return false;
    std::string name = *named;
    const std::size_t slash = name.find_last_of('/');
    const std::string namedFolder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    // The file's name may not leave its folder: particle files come with
    // downloaded resources.
    const std::optional<std::string> beside =
        ztPathBesidePlist(namedFolder == folder || folder.empty() ? "x" : folder + "/x", name);
    if (!beside) return false;
    name = *beside;

    ZTTextureCache* cache = ZTTextureCache::sharedTextureCache();
    // The named image is tried first; the inline data is decoded only when the cache returns no
    // texture for it.
    if (ZTTexture2D* texture = cache->addImage(name)) {
        setTexture(texture);
        return true;
    }
    const std::optional<std::string> data = ztPlistString(ztPlistEntry(d, "textureImageData"));
    platform::Image image;
    if (!data || !ztParticleInlineImage(*data, image)) return false;
    ZTTexture2D* texture = cache->addCGImage(&image, name);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

bool ztParticleInlineImage(const std::string& text, platform::Image& image) {
    std::vector<unsigned char> decoded;
    if (base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()), text.size(), decoded) == 0) {
        return false;
    }
    std::vector<unsigned char> inflated;
    // The starting buffer is guessed at four times the compressed size plus 64 bytes, so 1000
    // bytes give 4064, unless the default hint is smaller. The last argument is the hard limit on
    // the output.
    const std::size_t length = zipInflateBuffer(decoded.data(), decoded.size(), inflated,
                                                std::min(kZTZipDefaultInflateHint, decoded.size() * 4 + 64),
                                                kZTParticleMaxInlineImageBytes);
    if (length == 0) return false;
    // Decoding goes into a local image that is moved out only on success, which is how the
    // caller's image survives a failure.
    platform::Image decodedImage;
    if (!platform::decodeImage(inflated.data(), length, decodedImage)) return false;
    image = std::move(decodedImage);
    return true;
}

// ---- Simulation ---------------------------------------------------------------------------

bool ZTParticleSystem::addParticle() {
    if (isFull()) return false;
    // The slot just past the living records. initParticle does not touch atlasIndex, so the record
    // keeps the quad number it already has.
    initParticle(&particles_[particleCount_]);
    ++particleCount_;
    return true;
}

CGPoint ZTParticleSystem::referencePosition() {
    // Used twice, at birth as the particle's origin and at each step as the current reference; the
    // difference is how far the emitter has moved since.
    if (positionType_ == kZTPositionTypeFree) return convertToWorldSpace(CGPointZero);
    if (positionType_ == kZTPositionTypeRelative) return position();
    return CGPointZero;
}

void ZTParticleSystem::initParticle(sZTParticle* p) {
    // Drawn first, because the colour, size, spin and radius steps below are divided by it. A life
    // of 2 with variance 0.5 gives 1.5 to 2.5 seconds.
    p->lifeLeft = std::max(0.0f, life_ + lifeVar_ * randomMinus1To1());
    p->position.x = sourcePosition_.x + posVar_.x * randomMinus1To1();
    p->position.y = sourcePosition_.y + posVar_.y * randomMinus1To1();

    ztColor4F start, end;
    start.r = clamp01(startColor_.r + startColorVar_.r * randomMinus1To1());
    start.g = clamp01(startColor_.g + startColorVar_.g * randomMinus1To1());
    start.b = clamp01(startColor_.b + startColorVar_.b * randomMinus1To1());
    start.a = clamp01(startColor_.a + startColorVar_.a * randomMinus1To1());
    end.r = clamp01(endColor_.r + endColorVar_.r * randomMinus1To1());
    end.g = clamp01(endColor_.g + endColorVar_.g * randomMinus1To1());
    end.b = clamp01(endColor_.b + endColorVar_.b * randomMinus1To1());
    end.a = clamp01(endColor_.a + endColorVar_.a * randomMinus1To1());
    p->color = start;
    // Change per second: red going from 1 to 0 over 2 seconds gives -0.5, which update multiplies
    // by dt.
    p->colorStep = ztColor4F{(end.r - start.r) / p->lifeLeft, (end.g - start.g) / p->lifeLeft,
                             (end.b - start.b) / p->lifeLeft, (end.a - start.a) / p->lifeLeft};

    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    p->size = startSize;
    // -1 is a marker and not a size, so the particle keeps its drawn start size and endSizeVar_ is
    // ignored.
    if (endSize_ == kZTParticleStartSizeEqualToEndSize) {
        p->sizeStep = 0;
    } else {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
        p->sizeStep = (endSize - startSize) / p->lifeLeft;
    }

    const float startSpin = startSpin_ + startSpinVar_ * randomMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
    p->rotation = startSpin;
    p->rotationStep = (endSpin - startSpin) / p->lifeLeft;

    if (positionType_ == kZTPositionTypeFree || positionType_ == kZTPositionTypeRelative) {
        p->origin = referencePosition();
    }

    const float a = (angle_ + angleVar_ * randomMinus1To1()) * kZTRadiansPerDegree;
    if (emitterMode_ == kZTParticleModeGravity) {
        const float s = speed() + speedVar() * randomMinus1To1();
        // Angles run counterclockwise from the x axis: 90 degrees at speed 60 gives a velocity of
        // about (0, 60).
        p->velocity = CGPoint{std::cos(a) * s, std::sin(a) * s};
        p->radialAccel = radialAccel() + radialAccelVar() * randomMinus1To1();
        p->tangentialAccel = tangentialAccel() + tangentialAccelVar() * randomMinus1To1();
    } else {
        const float startRadius = this->startRadius() + startRadiusVar() * randomMinus1To1();
        const float endRadius = this->endRadius() + endRadiusVar() * randomMinus1To1();
        p->radius = startRadius;
        p->radiusStep =
            this->endRadius() == kZTParticleStartRadiusEqualToEndRadius ? 0 : (endRadius - startRadius) / p->lifeLeft;
        p->angle = a;
        p->angularSpeed = (rotatePerSecond() + rotatePerSecondVar() * randomMinus1To1()) * kZTRadiansPerDegree;
    }
}

void ZTParticleSystem::stopSystem() {
    active_ = false;
    // Leaves the elapsed time at the duration, so a stopped system reads as finished.
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ZTParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    // Lives are only set to 0 here; the records go in the next visible step, through the normal
    // removal path that also frees their quads in a batch node.
    for (particleIdx_ = 0; particleIdx_ < particleCount_; ++particleIdx_) particles_[particleIdx_].lifeLeft = 0;
}

void ZTParticleSystem::update(float dt) {
    // A zero rate skips the division below and also holds elapsed_ still, so the duration does not
    // run down.
    if (active_ && emissionRate_ != 0) {
        const float rate = 1.0f / emissionRate_;
        // Time is not saved up while the system is full, which prevents a burst of births once
        // slots come free.
        if (particleCount_ < totalParticles_) emitCounter_ += dt;
        // With 100 particles a second, rate is 0.01; a dt of 0.025 emits two and carries 0.005
        // over to the next step.
        while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kZTParticleDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    particleIdx_ = 0;
    const CGPoint reference = referencePosition();
    // While hidden, the system still emits and its duration runs, but particles do not age or
    // move, and particleIdx_ stays 0 so no quads count as stepped.
    if (isVisible()) {
        while (particleIdx_ < particleCount_) {
            sZTParticle* p = &particles_[particleIdx_];
            p->lifeLeft -= dt;
            if (p->lifeLeft > 0) {
                if (emitterMode_ == kZTParticleModeGravity) {
                    CGPoint radial{0, 0};
                    // A particle exactly at the emission point has no outward direction; the test
                    // avoids dividing by a zero length and leaves gravity alone to act.
                    if (p->position.x != 0 || p->position.y != 0) {
                        const float length = std::sqrt(p->position.x * p->position.x + p->position.y * p->position.y);
                        radial = CGPoint{p->position.x / length, p->position.y / length};
                    }
                    // The outward direction turned 90 degrees counterclockwise.
                    const CGPoint tangential{-radial.y, radial.x};
                    const CGPoint g = gravity();
                    const CGPoint accel{radial.x * p->radialAccel + tangential.x * p->tangentialAccel + g.x,
                                        radial.y * p->radialAccel + tangential.y * p->tangentialAccel + g.y};
                    p->velocity.x += accel.x * dt;
                    p->velocity.y += accel.y * dt;
                    p->position.x += p->velocity.x * dt;
                    p->position.y += p->velocity.y * dt;
                } else {
                    p->angle += p->angularSpeed * dt;
                    p->radius += p->radiusStep * dt;
                    // Recomputed from angle and radius at every step, so in this mode the position
                    // drawn at birth does not carry over.
                    p->position = CGPoint{-std::cos(p->angle) * p->radius, -std::sin(p->angle) * p->radius};
                }
                p->color.r += p->colorStep.r * dt;
                p->color.g += p->colorStep.g * dt;
                p->color.b += p->colorStep.b * dt;
                p->color.a += p->colorStep.a * dt;
                p->size = std::max(0.0f, p->size + p->sizeStep * dt);
                p->rotation += p->rotationStep * dt;

                CGPoint drawAt = p->position;
                if (positionType_ == kZTPositionTypeFree || positionType_ == kZTPositionTypeRelative) {
                    // Undoes the emitter's own movement: born with the emitter at x 100, now at
                    // 130, a particle with position 5 is drawn at -25 from the node, which is
                    // still 105.
                    drawAt = CGPoint{p->position.x + p->origin.x - reference.x,
                                     p->position.y + p->origin.y - reference.y};
                }
                // Batched quads are laid out in the batch node's space, so the system's own
                // position has to be added.
                if (batchNode_) drawAt = CGPoint{drawAt.x + position().x, drawAt.y + position().y};
                updateQuadWithParticle(p, drawAt);
                ++particleIdx_;
            } else {
                // The last living record takes this slot, keeping its quad number.
                const std::uint32_t atlasIndex = p->atlasIndex;
                const std::uint32_t last = particleCount_ - 1;
                // particleIdx_ is not advanced after this, so the moved record still gets its step
                // in this frame. With 5 alive and slot 1 dying, record 4 moves to slot 1 and is
                // stepped next.
                if (particleIdx_ != last) particles_[particleIdx_] = particles_[last];
                if (batchNode_) {
                    batchNode_->disableParticle(atlasIndex_ + atlasIndex);
                    // The vacated record takes over the dead particle's quad number, so no two
                    // records share a quad and the next birth reuses the freed one.
                    particles_[last].atlasIndex = atlasIndex;
                }
                --particleCount_;
                // Reached only when a death empties the system, so one that has not yet emitted is
                // not removed.
                if (particleCount_ == 0 && autoRemoveOnFinish_) {
                    unscheduleUpdate();
                    // Held until the step ends: the parent drops its reference.
                    Ref<ZTParticleSystem> keep(this);
                    if (ZTNode* parent = this->parent()) parent->removeChild(this, true);
                    // Returns without postStep, as the node has already left its parent.
                    return;
                }
            }
        }
    }
    if (!batchNode_) postStep();
}

void ZTParticleSystem::updateQuadWithParticle(sZTParticle* /*particle*/, CGPoint /*newPosition*/) {}

void ZTParticleSystem::postStep() {}

// ---- Texture and blending ------------------------------------------------------------------

void ZTParticleSystem::setTexture(ZTTexture2D* texture) {
    // Setting the same texture again leaves the blend pair untouched.
    if (texture_.get() == texture) return;
    texture_ = texture;
    updateBlendFunc();
}

void ZTParticleSystem::setBlendFunc(ztBlendFunc blendFunc) {
    if (blendFunc_ == blendFunc) return;
    blendFunc_ = blendFunc;
    updateBlendFunc();
}

void ZTParticleSystem::updateBlendFunc() {
    opacityModifyRGB_ = false;
    // Only the default pair is adjusted; a pair chosen by a file or caller stays. Premultiplied
    // colours already contain their alpha, so GL_ONE fits them, while plain colours need
    // GL_SRC_ALPHA to be scaled once.
    if (texture_ && blendFunc_ == ztBlendFunc{kBlendOne, kBlendOneMinusSrcAlpha}) {
        if (texture_->hasPremultipliedAlpha()) {
            opacityModifyRGB_ = true;
        } else {
            blendFunc_ = ztBlendFunc{kBlendSrcAlpha, kBlendOneMinusSrcAlpha};
        }
    }
}

bool ZTParticleSystem::isBlendAdditive() const { return blendFunc_ == ztBlendFunc{kBlendSrcAlpha, kBlendOne}; }

void ZTParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        // Particles add to what is behind them, so overlaps grow brighter.
        blendFunc_ = ztBlendFunc{kBlendSrcAlpha, kBlendOne};
    } else if (!texture_ || texture_->hasPremultipliedAlpha()) {
        blendFunc_ = ztBlendFunc{kBlendOne, kBlendOneMinusSrcAlpha};
    } else {
        blendFunc_ = ztBlendFunc{kBlendSrcAlpha, kBlendOneMinusSrcAlpha};
    }
}

// ---- Capacity and batching -----------------------------------------------------------------

void ZTParticleSystem::setTotalParticles(std::uint32_t n) {
    // Lowering this kills nothing: particles above the new number live out their time, and births
    // wait until the count falls below it.
    totalParticles_ = std::min(n, allocatedParticles_);
}

void ZTParticleSystem::numberAtlasIndices() {
    // Covers unborn records too, since a birth relies on the number already in its slot.
    for (std::uint32_t k = 0; k < totalParticles_; ++k) particles_[k].atlasIndex = k;
}

void ZTParticleSystem::setBatchNode(ZTParticleBatchNode* batchNode) {
    if (batchNode_ == batchNode) return;
    batchNode_ = batchNode;
    if (batchNode) numberAtlasIndices();
}
