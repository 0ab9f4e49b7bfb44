#pragma once
// ZTParticleSystem: a node that emits particles, ages them and moves them
// every frame. Each particle draws its life, colour, size, spin and motion at
// birth from the emitter's values and their variances (the C library's
// random()). The emitter runs in gravity mode (velocity under gravity, radial
// and tangential acceleration) or radius mode (particles circle the emission
// point while their radius changes). Drawing is the subclass's business
// (ZTParticleSystemQuad): this class calls updateQuadWithParticle for every
// living particle of a step and postStep after it.
//
// A system is set up in code or read from a particle file: a property list
// whose texture is an image file beside it or, inline, base64 text of a zlib
// or gzip compressed image. Particle files come with downloaded resources:
// the capacity is limited (kZTParticleMaxParticles), the inline image may
// inflate to kZTParticleMaxInlineImageBytes at most, and a file that cannot
// be read or gives no texture fails the initialiser.
//
// The gravity-mode and radius-mode values share one storage of eight floats,
// as the files' writers expect: a value written for one mode reads as the
// other mode's value in the same slot.
//
// The per-frame update is registered at priority 1 by the initialiser and
// runs while the node is on stage. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTTextureProtocol.h"

class ZTParticleBatchNode;
class ZTTexture2D;
namespace platform {
class Image;
}

// Most particles one system holds: the 16-bit indices of its quads address
// 16384 quads.
inline constexpr std::uint32_t kZTParticleMaxParticles = 16384;
// Largest image file an inline texture may inflate to.
inline constexpr std::size_t kZTParticleMaxInlineImageBytes = std::size_t(16) << 20;

// How particles follow the emitter.
enum : std::int32_t {
    kZTPositionTypeFree = 0,     // keep their place in the world when the emitter moves
    kZTPositionTypeRelative = 1, // stay put when the emitter moves, travel with its parent
    kZTPositionTypeGrouped = 2,  // move with the emitter
};
enum : std::int32_t { kZTParticleModeGravity = 0, kZTParticleModeRadius = 1 };
inline constexpr float kZTParticleDurationInfinity = -1;
inline constexpr float kZTParticleStartSizeEqualToEndSize = -1;
inline constexpr float kZTParticleStartRadiusEqualToEndRadius = -1;

// The picture carried inline by a particle file: base64 text of a zlib or
// gzip stream of an image file (PNG or JPEG). False, with `image` left as it
// was, when any step fails or the file would inflate beyond
// kZTParticleMaxInlineImageBytes. No GL: safe on any thread.
bool ztParticleInlineImage(const std::string& text, platform::Image& image);

// One particle.
struct sZTParticle {
    CGPoint position;  // relative to the emission, points
    CGPoint origin;    // the reference position at emission
    ztColor4F color;
    ztColor4F colorStep;
    float size;
    float sizeStep;
    float rotation;
    float rotationStep;
    float lifeLeft;
    std::uint32_t atlasIndex;  // its quad in the system's range of a batch node
    // Gravity mode.
    CGPoint velocity;
    float radialAccel;
    float tangentialAccel;
    // Radius mode.
    float angle;  // radians
    float angularSpeed;
    float radius;
    float radiusStep;
};

class ZTParticleSystem : public ZTNode, public ZTTextureProtocol {
    ZT_CLASS(ZTParticleSystem)

public:
    // Autoreleased systems of the class called on; null when init fails.
    template <class T = ZTParticleSystem>
    static T* particleWithFile(const std::string& file) {
        return ztCreate<T>(ZT_INIT(initWithFile, file));
    }
    template <class T = ZTParticleSystem>
    static T* particleWithTotalParticles(std::uint32_t n) {
        return ztCreate<T>(ZT_INIT(initWithTotalParticles, n));
    }

    ZTParticleSystem();
    // 150 particles.
    bool init() override;
    // n zeroed records, active, blend (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), gravity
    // mode, every value 0; the update registered at priority 1. False for 0 or
    // more than kZTParticleMaxParticles, or when the records cannot be had.
    virtual bool initWithTotalParticles(std::uint32_t n);
    // The property list found by the file lookup; its texture is looked for
    // in the folder of `file` as given.
    virtual bool initWithFile(const std::string& file);
    bool initWithDictionary(const nlohmann::json& dictionary);
    // The particle-file reader. False when the dictionary is none, its
    // capacity is refused, or no texture can be had (a batched system keeps
    // the batch node's).
    virtual bool initWithDictionary(const nlohmann::json& dictionary, const std::string& folder);

    // ---- Simulation -------------------------------------------------------------------
    // False when full; else the next record is born.
    bool addParticle();
    void initParticle(sZTParticle* particle);
    bool isFull() const { return particleCount_ >= totalParticles_; }
    // Stops emitting; living particles live on.
    void stopSystem();
    // Emits again from elapsed 0; every living particle dies at the next step.
    void resetSystem();
    void update(float dt) override;
    void updateWithNoTime() { update(0); }
    // The renderer's part: one particle's quad with its drawing position, and
    // the upload after a step. Nothing here.
    virtual void updateQuadWithParticle(sZTParticle* particle, CGPoint newPosition);
    virtual void postStep();

    // ---- Texture and blending -------------------------------------------------------------
    ZTTexture2D* texture() const override { return texture_.get(); }
    void setTexture(ZTTexture2D* texture) override;
    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override;
    bool isBlendAdditive() const;
    void setBlendAdditive(bool additive);
    bool doesOpacityModifyRGB() const { return opacityModifyRGB_; }
    void setOpacityModifyRGB(bool modify) { opacityModifyRGB_ = modify; }

    // ---- Capacity and batching ------------------------------------------------------------
    std::uint32_t totalParticles() const { return totalParticles_; }
    // Stores the capacity in use, at most allocatedParticles; the quad
    // renderer grows its storage.
    virtual void setTotalParticles(std::uint32_t n);
    std::uint32_t allocatedParticles() const { return allocatedParticles_; }
    std::uint32_t particleCount() const { return particleCount_; }
    // After a step: the particles stepped, whose quads are drawn.
    std::uint32_t particleIdx() const { return particleIdx_; }
    const sZTParticle* particles() const { return particles_.get(); }
    // The batch node that draws this system, or null. Not retained: the batch
    // node holds the system as its child and clears this when it lets it go.
    ZTParticleBatchNode* batchNode() const { return batchNode_; }
    virtual void setBatchNode(ZTParticleBatchNode* batchNode);
    // The first quad of this system in the batch node's atlas.
    std::uint32_t atlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(std::uint32_t index) { atlasIndex_ = index; }

    // ---- Emitter values ---------------------------------------------------------------------
    bool isActive() const { return active_; }
    float duration() const { return duration_; }
    void setDuration(float v) { duration_ = v; }
    float elapsed() const { return elapsed_; }
    CGPoint sourcePosition() const { return sourcePosition_; }
    void setSourcePosition(CGPoint v) { sourcePosition_ = v; }
    CGPoint posVar() const { return posVar_; }
    void setPosVar(CGPoint v) { posVar_ = v; }
    float angle() const { return angle_; }
    void setAngle(float v) { angle_ = v; }
    float angleVar() const { return angleVar_; }
    void setAngleVar(float v) { angleVar_ = v; }
    std::int32_t emitterMode() const { return emitterMode_; }
    void setEmitterMode(std::int32_t v) { emitterMode_ = v; }
    float startSize() const { return startSize_; }
    void setStartSize(float v) { startSize_ = v; }
    float startSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float endSize() const { return endSize_; }
    void setEndSize(float v) { endSize_ = v; }
    float endSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float life() const { return life_; }
    void setLife(float v) { life_ = v; }
    float lifeVar() const { return lifeVar_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    ztColor4F startColor() const { return startColor_; }
    void setStartColor(ztColor4F v) { startColor_ = v; }
    ztColor4F startColorVar() const { return startColorVar_; }
    void setStartColorVar(ztColor4F v) { startColorVar_ = v; }
    ztColor4F endColor() const { return endColor_; }
    void setEndColor(ztColor4F v) { endColor_ = v; }
    ztColor4F endColorVar() const { return endColorVar_; }
    void setEndColorVar(ztColor4F v) { endColorVar_ = v; }
    float startSpin() const { return startSpin_; }
    void setStartSpin(float v) { startSpin_ = v; }
    float startSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    float endSpin() const { return endSpin_; }
    void setEndSpin(float v) { endSpin_ = v; }
    float endSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float v) { emissionRate_ = v; }
    float emitCounter() const { return emitCounter_; }
    std::int32_t positionType() const { return positionType_; }
    void setPositionType(std::int32_t v) { positionType_ = v; }
    bool autoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }

    // Gravity mode (slots 1 to 8 of the shared mode values).
    CGPoint gravity() const { return CGPoint{mode_[0], mode_[1]}; }
    void setGravity(CGPoint v) { mode_[0] = v.x, mode_[1] = v.y; }
    float speed() const { return mode_[2]; }
    void setSpeed(float v) { mode_[2] = v; }
    float speedVar() const { return mode_[3]; }
    void setSpeedVar(float v) { mode_[3] = v; }
    float tangentialAccel() const { return mode_[4]; }
    void setTangentialAccel(float v) { mode_[4] = v; }
    float tangentialAccelVar() const { return mode_[5]; }
    void setTangentialAccelVar(float v) { mode_[5] = v; }
    float radialAccel() const { return mode_[6]; }
    void setRadialAccel(float v) { mode_[6] = v; }
    float radialAccelVar() const { return mode_[7]; }
    void setRadialAccelVar(float v) { mode_[7] = v; }
    // Radius mode (the same slots).
    float startRadius() const { return mode_[0]; }
    void setStartRadius(float v) { mode_[0] = v; }
    float startRadiusVar() const { return mode_[1]; }
    void setStartRadiusVar(float v) { mode_[1] = v; }
    float endRadius() const { return mode_[2]; }
    void setEndRadius(float v) { mode_[2] = v; }
    float endRadiusVar() const { return mode_[3]; }
    void setEndRadiusVar(float v) { mode_[3] = v; }
    float rotatePerSecond() const { return mode_[4]; }
    void setRotatePerSecond(float v) { mode_[4] = v; }
    float rotatePerSecondVar() const { return mode_[5]; }
    void setRotatePerSecondVar(float v) { mode_[5] = v; }

protected:
    ~ZTParticleSystem() override;

    // Resizes the records to n (new ones zeroed); false when they cannot be had.
    bool reallocParticles(std::uint32_t n);
    // Numbers the records' atlasIndex 0 to totalParticles - 1.
    void numberAtlasIndices();
    // Blend pair and opacityModifyRGB from the texture's premultiplication.
    void updateBlendFunc();
    // The texture of a particle file: the named image beside it, else the
    // inline one. False when neither gives a texture.
    virtual bool loadTexture(const nlohmann::json& dictionary, const std::string& folder);

    std::unique_ptr<sZTParticle[]> particles_;
    std::uint32_t totalParticles_ = 0;
    std::uint32_t allocatedParticles_ = 0;
    std::uint32_t particleCount_ = 0;
    std::uint32_t particleIdx_ = 0;
    ZTParticleBatchNode* batchNode_ = nullptr;
    std::uint32_t atlasIndex_ = 0;

private:
    // The reference position C of the position type.
    CGPoint referencePosition();

    bool active_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    CGPoint sourcePosition_{0, 0};
    CGPoint posVar_{0, 0};
    float angle_ = 0, angleVar_ = 0;
    std::int32_t emitterMode_ = kZTParticleModeGravity;
    float mode_[8] = {};
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float life_ = 0, lifeVar_ = 0;
    ztColor4F startColor_{}, startColorVar_{}, endColor_{}, endColorVar_{};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    Ref<ZTTexture2D> texture_;
    ztBlendFunc blendFunc_{1, 0x0303};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    bool opacityModifyRGB_ = false;
    std::int32_t positionType_ = kZTPositionTypeFree;
    bool autoRemoveOnFinish_ = false;
};
