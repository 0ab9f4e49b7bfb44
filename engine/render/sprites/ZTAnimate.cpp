#include "engine/render/sprites/ZTAnimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrame.h"

ZTAnimate* ZTAnimate::actionWithAnimation(ZTAnimation* animation) {
    return ztCreate<ZTAnimate>(ZT_INIT(initWithAnimation, animation));
}

bool ZTAnimate::initWithAnimation(ZTAnimation* animation) {
    if (!animation) return false;
    const float singleDuration = animation->duration();
    if (!ZTActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->loops()))) return false;
    nextFrame_ = 0;
    setAnimation(animation);
    origFrame_ = nullptr;
    executedLoops_ = 0;

    // The fraction of a pass at which each frame is shown. An animation of no
    // length (no units, or no time per unit) would divide by zero: its frames
    // are placed by their units alone, or all at the start.
    const float totalUnits = animation->totalDelayUnits();
    const float unitOfTime = totalUnits > 0 ? singleDuration / totalUnits : 0.0f;
    splitTimes_.clear();
    splitTimes_.reserve(animation->frames().size());
    float accumulatedUnits = 0;
    for (const Ref<ZTAnimationFrame>& frame : animation->frames()) {
        float split = 0;
        if (singleDuration > 0 && totalUnits > 0) {
            split = (unitOfTime * accumulatedUnits) / singleDuration;
        } else if (totalUnits > 0) {
            split = accumulatedUnits / totalUnits;
        }
        splitTimes_.push_back(split);
        accumulatedUnits += frame->delayUnits();
    }
    return true;
}

ZTAnimate::ZTAnimate() = default;

ZTAnimate::~ZTAnimate() = default;

void ZTAnimate::setAnimation(ZTAnimation* animation) { animation_ = animation; }

ZTAnimate* ZTAnimate::copy() const {
    ZTAnimation* animation = animation_ ? animation_->copy() : nullptr;
    return actionWithAnimation(animation);
}

void ZTAnimate::startWithTarget(ZTObject* target) {
    auto* sprite = dynamic_cast<ZTSprite*>(target);
    if (target && !sprite) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("ZTAnimate acts on a ZTSprite: {} is not one; run the action on a sprite",
                                      target->description()));
    }
    ZTActionInterval::startWithTarget(target);
    sprite_ = sprite;
    origFrame_ = nullptr;
    if (sprite && animation_->restoreOriginalFrame()) origFrame_ = sprite->displayFrame();
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void ZTAnimate::stop() {
    if (animation_->restoreOriginalFrame() && target_ && sprite_) sprite_->setDisplayFrame(origFrame_.get());
    ZTActionInterval::stop();
}

void ZTAnimate::update(float t) {
    if (!target_ || !sprite_) return;
    if (t < 1.0f) {
        t *= static_cast<float>(animation_->loops());
        // A new pass has begun: show the frames from the first again.
        const std::uint32_t loopNumber = t < 4294967296.0f ? static_cast<std::uint32_t>(t) : UINT32_MAX;
        if (loopNumber > executedLoops_) {
            nextFrame_ = 0;
            ++executedLoops_;
        }
        t = std::fmod(t, 1.0f);
    }

    // Keeps the animation and the sprite for the length of the update: an
    // observer of the notification may stop the action or drop the sprite.
    Ref<ZTAnimation> animation = animation_;
    Ref<ZTSprite> sprite(sprite_);
    const ZTAnimation::Frames& frames = animation->frames();
    // The frames may have been replaced since the split times were computed.
    const auto count = static_cast<std::int32_t>(std::min(frames.size(), splitTimes_.size()));
    for (std::int32_t i = nextFrame_; i < count; ++i) {
        if (splitTimes_[std::size_t(i)] > t) break;
        ZTAnimationFrame* frame = frames[std::size_t(i)].get();
        sprite->setDisplayFrame(frame->spriteFrame());
        nextFrame_ = i + 1;
        if (const nlohmann::json* info = frame->userInfo()) {
            ZTNotificationCenter::defaultCenter().postNotificationName(ZTAnimationFrameDisplayedNotification,
                                                                       sprite.get(), *info);
            if (!target_) break;  // stopped by an observer
        }
    }
}

ZTAnimate* ZTAnimate::reverse() const {
    ZTAnimation::Frames reversed;
    const ZTAnimation::Frames& frames = animation_->frames();
    reversed.reserve(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed.emplace_back((*it)->copy());
    ZTAnimation* animation =
        ZTAnimation::animationWithAnimationFrames(reversed, animation_->delayPerUnit(), animation_->loops());
    animation->setRestoreOriginalFrame(animation_->restoreOriginalFrame());
    return actionWithAnimation(animation);
}
