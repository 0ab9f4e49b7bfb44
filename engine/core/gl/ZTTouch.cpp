/*
 * Builds and updates the touch objects, the sets that list them and the events that carry a set. A
 * set compares touches by pointer, never by id or location. An event copies the set it is given,
 * but the copy names the same touches, so a later update() shows through events made earlier.
 */
#include "engine/core/gl/ZTTouch.h"

#include <algorithm>

namespace {
// Ids start at 1 and only grow; touches are made on the main thread only.
std::uint64_t gLastTouchId = 0;
}  // namespace

ZTTouch* ZTTouch::touchWithLocation(CGPoint location, double timestamp) {
    return ztCreate<ZTTouch>(ZT_INIT(initWithLocation, location, timestamp));
}

bool ZTTouch::initWithLocation(CGPoint location, double timestamp) {
    location_ = location;
    previousLocation_ = location;
    touchId_ = ++gLastTouchId;
    phase_ = ZTTouchPhase::Began;
    timestamp_ = timestamp;
    return true;
}

void ZTTouch::update(CGPoint location, ZTTouchPhase phase, double timestamp) {
    // Must run before location_ is overwritten: a touch at (10, 20) moved to (13, 20) then reports
    // (10, 20) as previous.
    previousLocation_ = location_;
    location_ = location;
    phase_ = phase;
    timestamp_ = timestamp;
}

ZTTouchSet::ZTTouchSet(std::initializer_list<ZTTouch*> touches) {
    for (ZTTouch* touch : touches) addObject(touch);
}

void ZTTouchSet::addObject(ZTTouch* touch) {
    if (touch && !containsObject(touch)) touches_.emplace_back(touch);
}

void ZTTouchSet::removeObject(const ZTTouch* touch) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [touch](const Ref<ZTTouch>& t) { return t.get() == touch; });
    // Erasing end() is undefined, so an absent touch is skipped; the others keep their order.
    if (it != touches_.end()) touches_.erase(it);
}

bool ZTTouchSet::containsObject(const ZTTouch* touch) const {
    return std::any_of(touches_.begin(), touches_.end(), [touch](const Ref<ZTTouch>& t) { return t.get() == touch; });
}

ZTTouch* ZTTouchSet::anyObject() const { return touches_.empty() ? nullptr : touches_.front().get(); }

ZTEvent* ZTEvent::eventWithTouches(const ZTTouchSet& allTouches, double timestamp) {
    return ztCreate<ZTEvent>(ZT_INIT(initWithTouches, allTouches, timestamp));
}

bool ZTEvent::initWithTouches(const ZTTouchSet& allTouches, double timestamp) {
    allTouches_ = allTouches;
    timestamp_ = timestamp;
    return true;
}
