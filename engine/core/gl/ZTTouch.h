#pragma once
// Raw touches as the GL view receives them from the platform and hands them to
// its touch delegate.
//
// A ZTTouch stands for one finger from the moment it lands until it lifts or is
// cancelled: the same object comes back in every event of that finger, with its
// location, previous location, phase and time brought up to date. Locations are
// in the GL view's points, origin at the top left, y downwards (the director's
// convertToGL turns them into GL coordinates). Every touch gets an id of its
// own that no later touch reuses, so a handler can tell fingers apart even
// after a touch object is gone.
//
// A ZTEvent is one delivery: its time and every touch that is down at that
// moment. ZTTouchSet is the set of touches a delivery names: each touch at most
// once, kept in the order it was added, retained while in the set.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

enum class ZTTouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class ZTTouch : public ZTObject {
    ZT_CLASS(ZTTouch)

public:
    // A new touch in phase Began at `location`, with a fresh id; autoreleased.
    static ZTTouch* touchWithLocation(CGPoint location, double timestamp);
    // The previous location starts equal to the location.
    virtual bool initWithLocation(CGPoint location, double timestamp);

    // Brings the touch up to date for a new event: the old location becomes the
    // previous one.
    void update(CGPoint location, ZTTouchPhase phase, double timestamp);

    CGPoint locationInView() const { return location_; }
    CGPoint previousLocationInView() const { return previousLocation_; }
    std::uint64_t touchId() const { return touchId_; }
    ZTTouchPhase phase() const { return phase_; }
    // Seconds, on the clock of the platform source that made the event.
    double timestamp() const { return timestamp_; }

private:
    CGPoint location_{0, 0};
    CGPoint previousLocation_{0, 0};
    std::uint64_t touchId_ = 0;
    ZTTouchPhase phase_ = ZTTouchPhase::Began;
    double timestamp_ = 0;
};

class ZTTouchSet {
public:
    ZTTouchSet() = default;
    ZTTouchSet(std::initializer_list<ZTTouch*> touches);

    // Adds the touch unless it is null or already in the set.
    void addObject(ZTTouch* touch);
    void removeObject(const ZTTouch* touch);
    bool containsObject(const ZTTouch* touch) const;
    // The first touch added, or null when the set is empty.
    ZTTouch* anyObject() const;

    std::size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }

private:
    std::vector<Ref<ZTTouch>> touches_;
};

class ZTEvent : public ZTObject {
    ZT_CLASS(ZTEvent)

public:
    // Autoreleased.
    static ZTEvent* eventWithTouches(const ZTTouchSet& allTouches, double timestamp);
    virtual bool initWithTouches(const ZTTouchSet& allTouches, double timestamp);

    // Every touch down at the time of the event, the ones it reports included.
    const ZTTouchSet& allTouches() const { return allTouches_; }
    double timestamp() const { return timestamp_; }

private:
    ZTTouchSet allTouches_;
    double timestamp_ = 0;
};
