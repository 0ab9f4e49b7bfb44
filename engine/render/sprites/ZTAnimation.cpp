/*
 * Builds the frame lists and timing that ZTAnimate reads when it sets up and plays an action. The
 * sprite-frame factories and inits lead to one init that wraps each picture in a one-unit frame,
 * while the animation-frame init shares frames made elsewhere and sums their own units. The append
 * methods all end in addSpriteFrame. The unit total is stored rather than computed on demand, so
 * whatever changes the list here also updates it, and the length of a pass follows from it.
 */
#include "engine/render/sprites/ZTAnimation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"

// ---- ZTAnimationFrame --------------------------------------------------------------------

ZTAnimationFrame* ZTAnimationFrame::frameWithSpriteFrame(ZTSpriteFrame* spriteFrame, float delayUnits,
                                                         const nlohmann::json* userInfo) {
    return ztCreate<ZTAnimationFrame>(ZT_INIT(initWithSpriteFrame, spriteFrame, delayUnits, userInfo));
}

bool ZTAnimationFrame::initWithSpriteFrame(ZTSpriteFrame* spriteFrame, float delayUnits,
                                           const nlohmann::json* userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

ZTAnimationFrame::ZTAnimationFrame() = default;

ZTAnimationFrame::~ZTAnimationFrame() = default;

ZTAnimationFrame* ZTAnimationFrame::copy() const {
    // The sprite frame is copied too, so a change to the new frame's picture leaves this one
    // alone. ZTAnimate::reverse relies on this for its frames, whereas ZTAnimation::copy shares
    // them.
    ZTSpriteFrame* frame = spriteFrame_ ? spriteFrame_->copy() : nullptr;
    return frameWithSpriteFrame(frame, delayUnits_, userInfo_.get());
}

std::string ZTAnimationFrame::description() const {
    return fmt::format("<{} = {} | SpriteFrame = {}, delayUnits = {:0.2f} >", className(),
                       static_cast<const void*>(this), static_cast<const void*>(spriteFrame_.get()), delayUnits_);
}

void ZTAnimationFrame::setSpriteFrame(ZTSpriteFrame* spriteFrame) { spriteFrame_ = spriteFrame; }

void ZTAnimationFrame::setUserInfo(const nlohmann::json* userInfo) {
    // The frame owns its own JSON copy, so the caller's object may go away after the call.
    userInfo_ = userInfo ? std::make_shared<const nlohmann::json>(*userInfo) : nullptr;
}

// ---- ZTAnimation ------------------------------------------------------------------------

ZTAnimation* ZTAnimation::animation() { return ztCreate<ZTAnimation>(ZT_INIT(init)); }

ZTAnimation* ZTAnimation::animationWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames) {
    return ztCreate<ZTAnimation>(ZT_INIT(initWithSpriteFrames, frames));
}

ZTAnimation* ZTAnimation::animationWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames, float delay) {
    return ztCreate<ZTAnimation>(ZT_INIT(initWithSpriteFrames, frames, delay));
}

ZTAnimation* ZTAnimation::animationWithAnimationFrames(const Frames& frames, float delayPerUnit,
                                                       std::uint32_t loops) {
    return ztCreate<ZTAnimation>(ZT_INIT(initWithAnimationFrames, frames, delayPerUnit, loops));
}

// With a delay of 0 a pass lasts 0 seconds. Set the delay before making a ZTAnimate, which fixes
// its duration at init.
bool ZTAnimation::init() { return initWithSpriteFrames({}, 0.0f); }

bool ZTAnimation::initWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames) {
    return initWithSpriteFrames(frames, 0.0f);
}

bool ZTAnimation::initWithSpriteFrames(const std::vector<ZTSpriteFrame*>& frames, float delay) {
    loops_ = 1;
    delayPerUnit_ = delay;
    frames_.clear();
    totalDelayUnits_ = 0;
    for (ZTSpriteFrame* frame : frames) {
        frames_.emplace_back(ZTAnimationFrame::frameWithSpriteFrame(frame, 1.0f, nullptr));
        totalDelayUnits_ += 1;
    }
    return true;
}

bool ZTAnimation::initWithAnimationFrames(const Frames& frames, float delayPerUnit, std::uint32_t loops) {
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    frames_ = frames;
    totalDelayUnits_ = 0;
    // Entries must not be null. Units 1, 2 and 1 give a total of 4; with a delay of 0.1 a pass
    // lasts 0.4 seconds, and ZTAnimate shows the frames at 0, 0.25 and 0.75 of it.
    for (const Ref<ZTAnimationFrame>& frame : frames_) totalDelayUnits_ += frame->delayUnits();
    return true;
}

ZTAnimation::ZTAnimation() = default;

ZTAnimation::~ZTAnimation() = default;

ZTAnimation* ZTAnimation::copy() const {
    // The total is summed afresh from the shared frames, so it can differ from this animation's
    // after setFrames or a frame's setDelayUnits.
    ZTAnimation* animation = animationWithAnimationFrames(frames_, delayPerUnit_, loops_);
    // The init does not take the restore flag, so it is carried over separately.
    animation->setRestoreOriginalFrame(restoreOriginalFrame_);
    return animation;
}

std::string ZTAnimation::description() const {
    return fmt::format("<{} = {} | frames={}, totalDelayUnits={:f}, delayPerUnit={:f}, loops={}>", className(),
                       static_cast<const void*>(this), frames_.size(), totalDelayUnits_, delayPerUnit_, loops_);
}

void ZTAnimation::addSpriteFrame(ZTSpriteFrame* frame) {
    // A ZTAnimate made earlier keeps its split times and does not play a frame appended later.
    frames_.emplace_back(ZTAnimationFrame::frameWithSpriteFrame(frame, 1.0f, nullptr));
    totalDelayUnits_ += 1;
}

void ZTAnimation::addSpriteFrameWithFilename(const std::string& filename) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(filename);
    // Without a texture the rectangle stays empty, yet the frame still takes up its one unit.
    CGRect rect = CGRectZero;
    if (texture) rect.size = texture->contentSize();
    addSpriteFrame(ZTSpriteFrame::frameWithTexture(texture, rect));
}

void ZTAnimation::addSpriteFrameWithTexture(ZTTexture2D* texture, CGRect rect) {
    addSpriteFrame(ZTSpriteFrame::frameWithTexture(texture, rect));
}
