/*
 * Binds a touch delegate to the interface its registration will be called through, and checks that
 * match at creation. The static factories throw through requireInterface before anything is
 * allocated, while the init methods repeat the cast and answer false. Each subclass keeps the cast
 * pointer beside the delegate held by the base, so a dispatch needs no cast of its own.
 */
#include "engine/core/touch/ZTTouchHandler.h"

#include "engine/core/base/ZTException.h"

namespace {

// Raises before anything is made, naming what the delegate must implement.
template <class Interface>
void requireInterface(ZTObject* delegate, const char* reason) {
    if (!delegate) throw ZTException(ZTInvalidArgumentException, "a touch delegate must not be null");
    // This casts across from ZTObject to an interface it need not derive from, so the answer
    // depends on the object's run-time type.
    if (!dynamic_cast<Interface*>(delegate)) throw ZTException(ZTInvalidArgumentException, reason);
}

}  // namespace

ZTTouchHandler* ZTTouchHandler::handlerWithDelegate(ZTObject* delegate, int priority) {
    return ztCreate<ZTTouchHandler>(ZT_INIT(initWithDelegate, delegate, priority));
}

bool ZTTouchHandler::initWithDelegate(ZTObject* delegate, int priority) {
    if (!delegate) return false;
    delegate_ = delegate;
    priority_ = priority;
    // Subclasses turn their bits on after this base init; set earlier, they would be wiped here.
    enabledSelectors_ = 0;
    return true;
}

void ZTStandardTouchHandler::requireDelegate(ZTObject* delegate) {
    requireInterface<ZTTouchAllAtOnceDelegate>(
        delegate, "an all-at-once touch delegate must implement ZTTouchAllAtOnceDelegate (ztTouchesBegan and the "
                  "other ztTouches calls); register a ZTTouchOneByOneDelegate with addTargetedDelegate instead");
}

ZTStandardTouchHandler* ZTStandardTouchHandler::handlerWithDelegate(ZTObject* delegate, int priority) {
    requireDelegate(delegate);
    return ztCreate<ZTStandardTouchHandler>(ZT_INIT(initWithDelegate, delegate, priority));
}

bool ZTStandardTouchHandler::initWithDelegate(ZTObject* delegate, int priority) {
    auto* allAtOnce = dynamic_cast<ZTTouchAllAtOnceDelegate*>(delegate);
    // The cast is tested first, so a wrong delegate leaves the handler's fields untouched. A null
    // delegate casts to null and ends here too.
    if (!allAtOnce || !ZTTouchHandler::initWithDelegate(delegate, priority)) return false;
    allAtOnce_ = allAtOnce;
    setEnabledSelectors(ztTouchSelectorAllBits);
    return true;
}

void ZTTargetedTouchHandler::requireDelegate(ZTObject* delegate) {
    requireInterface<ZTTouchOneByOneDelegate>(
        delegate, "a one-by-one touch delegate must implement ZTTouchOneByOneDelegate (ztTouchBegan answering "
                  "the claim); register a ZTTouchAllAtOnceDelegate with addStandardDelegate instead");
}

ZTTargetedTouchHandler* ZTTargetedTouchHandler::handlerWithDelegate(ZTObject* delegate, int priority,
                                                                    bool swallowsTouches) {
    requireDelegate(delegate);
    return ztCreate<ZTTargetedTouchHandler>(ZT_INIT(initWithDelegate, delegate, priority, swallowsTouches));
}

bool ZTTargetedTouchHandler::initWithDelegate(ZTObject* delegate, int priority, bool swallowsTouches) {
    auto* oneByOne = dynamic_cast<ZTTouchOneByOneDelegate*>(delegate);
    if (!oneByOne || !ZTTouchHandler::initWithDelegate(delegate, priority)) return false;
    oneByOne_ = oneByOne;
    swallowsTouches_ = swallowsTouches;
    claimedTouches_ = ZTTouchSet();
    setEnabledSelectors(ztTouchSelectorAllBits);
    return true;
}

bool ZTTargetedTouchHandler::initWithDelegate(ZTObject* delegate, int priority) {
    // Going through the three-argument init also fills oneByOne_ and the phase bits, which the
    // base init alone would leave null and zero.
    return initWithDelegate(delegate, priority, false);
}
