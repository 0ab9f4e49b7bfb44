#pragma once
// ZTAnimate: the interval action that plays a frame animation on a sprite.
//
// Each frame is shown when the action's progress within a pass reaches the
// frame's share of the animation (its split time: the units of the frames
// before it over all units); the pass repeats `loops` times, and the duration
// (fixed when the action is made) is one pass × loops. A frame with user
// information posts "ZTAnimationFrameDisplayedNotification" on the default
// notification centre every time it is shown, with the sprite as the object
// and that information as the user info. When the animation asks for it, stop
// shows the picture the sprite had when the action started; an action that is
// removed instead of finishing is not stopped and leaves its last frame.
//
// The target must be a ZTSprite (another target raises
// ZTInvalidArgumentException at start). Factories, copy() and reverse()
// answer autoreleased actions. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/Ref.h"

class ZTAnimation;
class ZTSprite;
class ZTSpriteFrame;

// The name of the notification of frames with user information.
inline constexpr const char* ZTAnimationFrameDisplayedNotification = "ZTAnimationFrameDisplayedNotification";

class ZTAnimate : public ZTActionInterval {
    ZT_CLASS(ZTAnimate)

public:
    ZTAnimate();
    // Null for a null animation.
    static ZTAnimate* actionWithAnimation(ZTAnimation* animation);
    virtual bool initWithAnimation(ZTAnimation* animation);
    using ZTActionInterval::initWithDuration;

    // Over a copy of the animation.
    ZTAnimate* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    void update(float t) override;
    // The frames (copies) in reverse order, the same delay, loops and restore flag.
    ZTAnimate* reverse() const override;

    ZTAnimation* animation() const { return animation_.get(); }
    void setAnimation(ZTAnimation* animation);
    // The fraction of a pass at which each frame is shown, in frame order.
    const std::vector<float>& splitTimes() const { return splitTimes_; }

    // ---- Older names (forward to the operations above) ----
    // Over a copy of the animation whose restoreOriginalFrame is the flag (the
    // animation given stays as it is); with a duration, the copy's delay per
    // unit is the duration over the number of frames.
    static ZTAnimate* actionWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame);
    virtual bool initWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame);
    static ZTAnimate* actionWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame);
    virtual bool initWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame);

protected:
    ~ZTAnimate() override;

private:
    std::vector<float> splitTimes_;
    std::int32_t nextFrame_ = 0;
    Ref<ZTAnimation> animation_;
    Ref<ZTSpriteFrame> origFrame_;
    std::uint32_t executedLoops_ = 0;
    // Not retained: target() as a sprite, set by startWithTarget.
    ZTSprite* sprite_ = nullptr;
};
