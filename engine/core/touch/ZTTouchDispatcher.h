#pragma once
// The touch dispatcher: receives the GL view's raw touches (it is the view's
// ZTTouchDelegate) and hands them to registered delegates. The director owns
// the one dispatcher.
//
// Order: first the one-by-one (targeted) delegates, touch by touch, then the
// all-at-once (standard) delegates with the touches nobody swallowed. Within
// each kind, smaller priority first; among equal priorities the most recent
// registration first.
//
// Changes made while a dispatch runs (from inside any delegate call-back) do
// not touch the handler lists being walked. They are queued and applied when
// the dispatch ends, in this order: priority changes, additions, removals,
// then a removal of everything:
//  - adding a delegate whose removal is queued takes the removal back and
//    nothing else (the old registration stays, with its old priority and
//    swallowing); otherwise the new handler is queued and sees nothing of the
//    running dispatch;
//  - removing a delegate whose addition is queued takes the addition back;
//    otherwise the removal is queued and the delegate keeps getting the rest of
//    the running dispatch;
//  - removeAllDelegates empties both lists after the queued additions;
//  - setPriority changes a queued addition at once and a live registration
//    when the dispatch ends.
// A dispatch started from inside a call-back (a nested one) is served in full;
// the queues wait for the outermost dispatch to end.
//
// A registered delegate is kept alive (retained) until its registration is
// removed; when the removal was queued, until the end of the dispatch.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/gl/ZTTouchDelegate.h"
#include "engine/core/touch/ZTTouchHandler.h"

// Per phase: the all-at-once call, the one-by-one call (none for began, whose
// call answers the claim and is made directly) and the phase bit.
struct ztTouchHandlerHelperData {
    void (ZTTouchAllAtOnceDelegate::*touchesSel)(const ZTTouchSet&, ZTEvent*) = nullptr;
    void (ZTTouchOneByOneDelegate::*touchSel)(ZTTouch*, ZTEvent*) = nullptr;
    int type = 0;
};

// The order of handlers: -1 when a's priority is smaller, 1 when larger, 0 when equal.
int touchHandlerPriorityCompare(const ZTTouchHandler* a, const ZTTouchHandler* b);

class ZTTouchDispatcher : public ZTObject, public ZTTouchDelegate {
    ZT_CLASS(ZTTouchDispatcher)

public:
    // Autoreleased.
    static ZTTouchDispatcher* dispatcher();
    // Empty lists, dispatching on.
    virtual bool init();

    // Registers a one-by-one delegate (a ZTObject implementing
    // ZTTouchOneByOneDelegate). Raises ZTInvalidArgumentException, changing
    // nothing, for null or for an object without that interface. Registering a
    // delegate twice makes two registrations.
    void addTargetedDelegate(ZTObject* delegate, int priority, bool swallowsTouches);
    // Registers an all-at-once delegate (a ZTObject implementing
    // ZTTouchAllAtOnceDelegate); refuses others as above.
    void addStandardDelegate(ZTObject* delegate, int priority);

    // Removes the delegate's first one-by-one registration and its first
    // all-at-once registration. Null or an unregistered delegate: nothing.
    void removeDelegate(ZTObject* delegate);
    void removeAllDelegates();

    // Gives the delegate's first registration (one-by-one before all-at-once,
    // then a queued addition) the new priority and re-sorts the lists, keeping
    // the order of equal priorities. An unregistered delegate: nothing.
    void setPriority(int priority, ZTObject* delegate);

    // While off, every touch phase is dropped (claims whose end was dropped stay).
    bool isDispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool dispatchEvents) { dispatchEvents_ = dispatchEvents; }

    // ZTTouchDelegate: one dispatch each when dispatching is on.
    void touchesBegan(const ZTTouchSet& touches, ZTEvent* event) override;
    void touchesMoved(const ZTTouchSet& touches, ZTEvent* event) override;
    void touchesEnded(const ZTTouchSet& touches, ZTEvent* event) override;
    void touchesCancelled(const ZTTouchSet& touches, ZTEvent* event) override;

    // One dispatch of the phase (a ztTouchType index), whether dispatching is on or not.
    void touches(const ZTTouchSet& touches, ZTEvent* event, int touchType);

    // The delegate's first handler: one-by-one, else all-at-once, else (while
    // additions are queued) a queued one; null when none.
    ZTTouchHandler* findHandler(ZTObject* delegate) const;

    // The live registrations in dispatch order (for inspection).
    const std::vector<Ref<ZTTargetedTouchHandler>>& targetedHandlers() const { return targetedHandlers_; }
    const std::vector<Ref<ZTStandardTouchHandler>>& standardHandlers() const { return standardHandlers_; }
    // True while a dispatch runs.
    bool isLocked() const { return lockDepth_ > 0; }

    // ---- Older names (forward to the operations above) ----
    // The shared director's touch dispatcher.
    static ZTTouchDispatcher* sharedDispatcher();

protected:
    ~ZTTouchDispatcher() override;

private:
    struct PriorityChange {
        Ref<ZTTouchHandler> handler;
        int priority;
    };

    void addHandler(ZTTouchHandler* handler);
    void forceAddHandler(ZTTouchHandler* handler);
    void forceRemoveDelegate(ZTObject* delegate);
    void forceRemoveAllDelegates();
    bool removeDelegateFromAddQueue(ZTObject* delegate);
    bool removeDelegateFromRemoveQueue(ZTObject* delegate);
    void rearrangeHandlers();
    void dispatch(const ZTTouchSet& touches, ZTEvent* event, int touchType);
    void applyQueuedWork();

    std::vector<Ref<ZTTargetedTouchHandler>> targetedHandlers_;
    std::vector<Ref<ZTStandardTouchHandler>> standardHandlers_;
    // Depth of running dispatches (nested ones included); locked while above 0.
    int lockDepth_ = 0;
    bool toAdd_ = false;
    bool toRemove_ = false;
    std::vector<Ref<ZTTouchHandler>> handlersToAdd_;
    std::vector<Ref<ZTObject>> handlersToRemove_;
    bool toQuit_ = false;
    std::vector<PriorityChange> priorityChanges_;
    bool dispatchEvents_ = true;
    ztTouchHandlerHelperData handlerHelperData_[ztTouchTypeMax];
};
