#pragma once
// ZTActionInterval: an action that runs over a duration. It turns the frame
// deltas it is stepped with into a progress t from 0 to 1 and hands it to
// update(t). The first step after a start counts as zero time and shows the
// start state; the action is done once the later deltas add up to its
// duration.
//
// Only the base class stands here; the concrete interval actions build on it.

#include "engine/core/actions/ZTAction.h"

class ZTActionInterval : public ZTFiniteTimeAction {
public:
    ZTActionInterval() = default;
    // Autoreleased; see initWithDuration.
    static ZTActionInterval* actionWithDuration(float duration);
    // An interval action is always made with a duration: answers false.
    bool init() override;
    // duration := d, except that 0 becomes the float epsilon (2^-23).
    virtual bool initWithDuration(float d);

    // Seconds since the first step of the current run.
    virtual float elapsed() const { return elapsed_; }

    // Same class and duration (caller owns the result).
    ZTActionInterval* copy() const override;
    // The base start, then elapsed := 0 and the next step counts as the first.
    void startWithTarget(ZTObject* target) override;
    void step(float dt) override;
    // elapsed >= duration.
    bool isDone() const override;
    ZTActionInterval* reverse() const override;

protected:
    ~ZTActionInterval() override = default;

    float elapsed_ = 0.0f;
    bool firstTick_ = true;
};
