#pragma once
// Frame animations: an ordered list of sprite frames, each shown for a number
// of time units, with one length of a unit in seconds for the whole
// animation, a loop count and whether the sprite gets its previous picture
// back at the end. ZTAnimate plays one on a sprite. Animations are built in
// code or read from animation lists into the shared animation cache
// (ZTAnimationCache.h).
//
// Animation frames are shared, not copied: a copy of an animation holds the
// same ZTAnimationFrame objects (a change to one shows in both), and a frame
// refers to the sprite frame of the sprite-frame cache.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

class ZTSpriteFrame;
class ZTTexture2D;

class ZTAnimationFrame : public ZTObject {
    ZT_CLASS(ZTAnimationFrame)

public:
    // The sprite frame (retained), its length in units and the data handed on
    // with the frame notification of ZTAnimate (null: no notification; copied).
    ZTAnimationFrame();
    static ZTAnimationFrame* frameWithSpriteFrame(ZTSpriteFrame* spriteFrame, float delayUnits,
                                                  const nlohmann::json* userInfo);
    virtual bool initWithSpriteFrame(ZTSpriteFrame* spriteFrame, float delayUnits, const nlohmann::json* userInfo);

    // A frame with a copy of the sprite frame, the same units and user info; autoreleased.
    virtual ZTAnimationFrame* copy() const;

    // "<ZTAnimationFrame = 0x... | SpriteFrame = 0x..., delayUnits = 1.00 >"
    std::string description() const override;

    ZTSpriteFrame* spriteFrame() const { return spriteFrame_.get(); }
    void setSpriteFrame(ZTSpriteFrame* spriteFrame);
    float delayUnits() const { return delayUnits_; }
    void setDelayUnits(float delayUnits) { delayUnits_ = delayUnits; }
    // Null when the frame posts no notification.
    const nlohmann::json* userInfo() const { return userInfo_.get(); }
    void setUserInfo(const nlohmann::json* userInfo);

protected:
    ~ZTAnimationFrame() override;

private:
    Ref<ZTSpriteFrame> spriteFrame_;
    float delayUnits_ = 0;
    std::shared_ptr<const nlohmann::json> userInfo_;
};

class ZTAnimation : public ZTObject {
    ZT_CLASS(ZTAnimation)

public:
    using Frames = std::vector<Ref<ZTAnimationFrame>>;

    ZTAnimation();
    // Autoreleased, as the inits below.
    static ZTAnimation* animation();
    static ZTAnimation* animationWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames);
    static ZTAnimation* animationWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames, float delay);
    static ZTAnimation* animationWithAnimationFrames(const Frames& frames, float delayPerUnit, std::uint32_t loops);

    // No frames, delay 0, loops 1.
    bool init();
    // One unit per sprite frame, no user info, loops 1.
    virtual bool initWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames);
    virtual bool initWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames, float delay);
    // The same animation-frame objects; totalDelayUnits is their sum.
    virtual bool initWithAnimationFrames(const Frames& frames, float delayPerUnit, std::uint32_t loops);

    // The same frame objects, delay, loops and restore flag; autoreleased.
    virtual ZTAnimation* copy() const;

    // "<ZTAnimation = 0x... | frames=3, totalDelayUnits=4.000000, delayPerUnit=0.100000, loops=1>"
    std::string description() const override;

    // Appends a frame of one unit: totalDelayUnits grows by 1.
    void addSpriteFrame(ZTSpriteFrame* frame);
    // The whole picture of the image (texture cache); a frame without texture
    // when it cannot be loaded.
    void addSpriteFrameWithFilename(const std::string& filename);
    void addSpriteFrameWithTexture(ZTTexture2D* texture, CGRect rect);

    // Seconds of one pass: delayPerUnit × totalDelayUnits.
    float duration() const { return delayPerUnit_ * totalDelayUnits_; }

    const Frames& frames() const { return frames_; }
    // Does not recompute totalDelayUnits.
    void setFrames(Frames frames) { frames_ = std::move(frames); }
    float totalDelayUnits() const { return totalDelayUnits_; }
    float delayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delayPerUnit) { delayPerUnit_ = delayPerUnit; }
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    std::uint32_t loops() const { return loops_; }
    void setLoops(std::uint32_t loops) { loops_ = loops; }

    // ---- Older names (forward to the operations above) ----
    static ZTAnimation* animationWithFrames(const std::vector<ZTSpriteFrame*>& frames);
    static ZTAnimation* animationWithFrames(const std::vector<ZTSpriteFrame*>& frames, float delay);
    bool initWithFrames(const std::vector<ZTSpriteFrame*>& frames) { return initWithSpriteFrames(frames); }
    bool initWithFrames(const std::vector<ZTSpriteFrame*>& frames, float delay) {
        return initWithSpriteFrames(frames, delay);
    }
    void addFrame(ZTSpriteFrame* frame) { addSpriteFrame(frame); }
    void addFrameWithFilename(const std::string& filename) { addSpriteFrameWithFilename(filename); }
    void addFrameWithTexture(ZTTexture2D* texture, CGRect rect) { addSpriteFrameWithTexture(texture, rect); }

protected:
    ~ZTAnimation() override;

private:
    Frames frames_;
    float totalDelayUnits_ = 0;
    float delayPerUnit_ = 0;
    bool restoreOriginalFrame_ = false;
    std::uint32_t loops_ = 1;
};
