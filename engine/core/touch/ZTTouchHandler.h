#pragma once
// Touch handlers: the touch dispatcher's record of one registration.
//
// A handler keeps its delegate alive (retained) until the handler itself goes,
// that is until the dispatcher removes the registration. The delegate is a
// ZTObject implementing ZTTouchAllAtOnceDelegate (standard handler) or
// ZTTouchOneByOneDelegate (targeted handler); the factories refuse any other
// object with ZTException(ZTInvalidArgumentException) before anything is made.
//
// enabledSelectors holds one bit per phase the dispatcher calls the delegate
// for (ztTouchSelectorBeganBit ... ztTouchSelectorCancelledBit). Every phase of
// the interfaces is there to be called (the optional ones do nothing unless
// overridden), so a new handler has every bit of its kind set; clearing a bit
// stops that call. The began call of a targeted handler is always made.

#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

// The four phases of a dispatch, as indexes (the dispatcher's touch type) ...
enum ztTouchType : int {
    ztTouchTypeBegan = 0,
    ztTouchTypeMoved = 1,
    ztTouchTypeEnded = 2,
    ztTouchTypeCancelled = 3,
    ztTouchTypeMax = 4,
};

// ... and as bits of a handler's enabledSelectors.
enum ztTouchSelectorFlag : int {
    ztTouchSelectorBeganBit = 1 << 0,
    ztTouchSelectorMovedBit = 1 << 1,
    ztTouchSelectorEndedBit = 1 << 2,
    ztTouchSelectorCancelledBit = 1 << 3,
    ztTouchSelectorAllBits = ztTouchSelectorBeganBit | ztTouchSelectorMovedBit | ztTouchSelectorEndedBit |
                             ztTouchSelectorCancelledBit,
};

class ZTTouchHandler : public ZTObject {
    ZT_CLASS(ZTTouchHandler)

public:
    // An autoreleased handler of the base class (no interface is required and
    // no bit is set); the dispatcher makes the two subclasses below.
    static ZTTouchHandler* handlerWithDelegate(ZTObject* delegate, int priority);

    // Keeps the delegate, stores the priority, clears the flags. Answers false
    // for a null delegate.
    virtual bool initWithDelegate(ZTObject* delegate, int priority);

    ZTObject* delegate() const { return delegate_.get(); }
    void setDelegate(ZTObject* delegate) { delegate_ = delegate; }
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    int enabledSelectors() const { return enabledSelectors_; }
    void setEnabledSelectors(int enabledSelectors) { enabledSelectors_ = enabledSelectors; }

protected:
    ~ZTTouchHandler() override = default;

private:
    Ref<ZTObject> delegate_;
    int priority_ = 0;
    int enabledSelectors_ = 0;
};

// A registration of an all-at-once delegate.
class ZTStandardTouchHandler : public ZTTouchHandler {
    ZT_CLASS(ZTStandardTouchHandler)

public:
    // Autoreleased; raises ZTInvalidArgumentException unless the delegate
    // implements ZTTouchAllAtOnceDelegate.
    static ZTStandardTouchHandler* handlerWithDelegate(ZTObject* delegate, int priority);
    // Raises ZTInvalidArgumentException unless the delegate implements ZTTouchAllAtOnceDelegate.
    static void requireDelegate(ZTObject* delegate);

    // The base init, then every phase bit. Answers false when the delegate does
    // not implement ZTTouchAllAtOnceDelegate.
    bool initWithDelegate(ZTObject* delegate, int priority) override;

    // The delegate's all-at-once face (never null once init succeeded).
    ZTTouchAllAtOnceDelegate* allAtOnceDelegate() const { return allAtOnce_; }

protected:
    ~ZTStandardTouchHandler() override = default;

private:
    // Points into the retained delegate.
    ZTTouchAllAtOnceDelegate* allAtOnce_ = nullptr;
};

// A registration of a one-by-one delegate, with the touches it has claimed.
class ZTTargetedTouchHandler : public ZTTouchHandler {
    ZT_CLASS(ZTTargetedTouchHandler)

public:
    // Autoreleased; raises ZTInvalidArgumentException unless the delegate
    // implements ZTTouchOneByOneDelegate.
    static ZTTargetedTouchHandler* handlerWithDelegate(ZTObject* delegate, int priority, bool swallowsTouches);
    // Raises ZTInvalidArgumentException unless the delegate implements ZTTouchOneByOneDelegate.
    static void requireDelegate(ZTObject* delegate);

    // The base init, the swallowing flag, an empty claimed set and every phase
    // bit. Answers false when the delegate does not implement ZTTouchOneByOneDelegate.
    virtual bool initWithDelegate(ZTObject* delegate, int priority, bool swallowsTouches);
    // Not swallowing.
    bool initWithDelegate(ZTObject* delegate, int priority) override;

    bool swallowsTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool swallowsTouches) { swallowsTouches_ = swallowsTouches; }

    // The touches this handler claimed in their began phase and that have not
    // ended or been cancelled since (the set retains them). The dispatcher
    // keeps it; callers read it.
    const ZTTouchSet& claimedTouches() const { return claimedTouches_; }
    ZTTouchSet& mutableClaimedTouches() { return claimedTouches_; }

    // The delegate's one-by-one face (never null once init succeeded).
    ZTTouchOneByOneDelegate* oneByOneDelegate() const { return oneByOne_; }

protected:
    ~ZTTargetedTouchHandler() override = default;

private:
    bool swallowsTouches_ = false;
    ZTTouchSet claimedTouches_;
    // Points into the retained delegate.
    ZTTouchOneByOneDelegate* oneByOne_ = nullptr;
};
