/*
 * Checks how ZTTouchDispatcher shares out touches. Targeted handlers are asked first, one touch at
 * a time, and may claim it; the standard handlers then get the touches that nobody swallowed as
 * one set. Delegates write each call into a shared log, and a probe they own adds a "~" entry when
 * they are destroyed, so one comparison covers call order and lifetime together. Changes made from
 * inside a callback are queued until the outermost dispatch ends. Tests create their touches
 * inside an autorelease scope that lasts as long as the fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/touch/ZTTouchHandler.h"
#include "tests/support/Probe.h"

namespace {

using Log = std::vector<std::string>;

// Touches are named by their x coordinate: touchAt(1) is "t1".
std::string label(const ZTTouch* touch) { return fmt::format("t{}", static_cast<int>(touch->locationInView().x)); }

// Keeps the order in which the set is walked, so the log also shows the order of the touches.
std::string labels(const ZTTouchSet& touches) {
    std::vector<std::string> names;
    for (ZTTouch* t : touches) names.push_back(label(t));
    return fmt::format("[{}]", fmt::join(names, ","));
}

// Test delegates note every call ("A:began t1") through a probe they own, so
// the probe's "~A" in the same log marks the moment the delegate itself went.
class Noted : public ZTObject {
    ZT_CLASS(Noted)

public:
    void note(const std::string& what) { probe_->note(what); }

protected:
    // Has to run before the first note, since probe_ is empty until then; the make functions call
    // it straight after construction.
    void setProbe(ProbeLog& log, std::string name) { probe_ = Probe::make(log, std::move(name)); }

private:
    Ref<Probe> probe_;
};

class OneByOne : public Noted, public ZTTouchOneByOneDelegate {
    ZT_CLASS(OneByOne)

public:
    static Ref<OneByOne> make(ProbeLog& log, std::string name) {
        auto d = ztMake<OneByOne>();
        d->setProbe(log, std::move(name));
        return d;
    }

    // Which touches ztTouchBegan claims (all of them unless set).
    std::function<bool(ZTTouch*)> claims;
    // Run inside the call-backs, after the call is noted.
    std::function<void(ZTTouch*)> onBegan;
    std::function<void(ZTTouch*)> onMoved;

    // The order is fixed: note the call, run onBegan, then decide on the claim. Changes made in
    // onBegan therefore happen before the dispatcher learns the answer, and a throw in onBegan
    // leaves it without one.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent*) override {
        note("began " + label(touch));
        if (onBegan) onBegan(touch);
        return claims ? claims(touch) : true;
    }
    void ztTouchMoved(ZTTouch* touch, ZTEvent*) override {
        note("moved " + label(touch));
        if (onMoved) onMoved(touch);
    }
    void ztTouchEnded(ZTTouch* touch, ZTEvent*) override { note("ended " + label(touch)); }
    void ztTouchCancelled(ZTTouch* touch, ZTEvent*) override { note("cancelled " + label(touch)); }
};

class AllAtOnce : public Noted, public ZTTouchAllAtOnceDelegate {
    ZT_CLASS(AllAtOnce)

public:
    static Ref<AllAtOnce> make(ProbeLog& log, std::string name) {
        auto d = ztMake<AllAtOnce>();
        d->setProbe(log, std::move(name));
        return d;
    }

    void ztTouchesBegan(const ZTTouchSet& touches, ZTEvent*) override { note("began " + labels(touches)); }
    void ztTouchesMoved(const ZTTouchSet& touches, ZTEvent*) override { note("moved " + labels(touches)); }
    void ztTouchesEnded(const ZTTouchSet& touches, ZTEvent*) override { note("ended " + labels(touches)); }
    void ztTouchesCancelled(const ZTTouchSet& touches, ZTEvent*) override { note("cancelled " + labels(touches)); }
};

// Implements both interfaces, as a layer does; notes only what it needs to.
class Both : public Noted, public ZTTouchOneByOneDelegate, public ZTTouchAllAtOnceDelegate {
    ZT_CLASS(Both)

public:
    static Ref<Both> make(ProbeLog& log, std::string name) {
        auto d = ztMake<Both>();
        d->setProbe(log, std::move(name));
        return d;
    }
    // Refuses each touch, so a standard registration of the same object can still be offered it.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent*) override {
        note("began " + label(touch));
        return false;
    }
    void ztTouchesBegan(const ZTTouchSet& touches, ZTEvent*) override { note("all began " + labels(touches)); }
};

class TouchDispatcherTest : public ::testing::Test {
protected:
    // Declared first so that it goes last: touches and events are autoreleased.
    ZTAutoreleaseScope pool;
    ProbeLog log;
    Ref<ZTTouchDispatcher> dispatcher =
        ztMake<ZTTouchDispatcher>(ZT_INIT(init));

    static ZTTouch* touchAt(int x) { return ZTTouch::touchWithLocation({static_cast<float>(x), 0}, 0); }

    // Wraps the touches in a set and an event and calls the dispatcher method for that phase, as
    // the platform side would. began, moved and ended are short forms; the cancelled phase is sent
    // through here directly.
    void send(int touchType, std::initializer_list<ZTTouch*> touches) {
        ZTTouchSet set(touches);
        ZTEvent* event = ZTEvent::eventWithTouches(set, 0);
        switch (touchType) {
            case ztTouchTypeBegan: dispatcher->touchesBegan(set, event); break;
            case ztTouchTypeMoved: dispatcher->touchesMoved(set, event); break;
            case ztTouchTypeEnded: dispatcher->touchesEnded(set, event); break;
            case ztTouchTypeCancelled: dispatcher->touchesCancelled(set, event); break;
        }
    }
    void began(std::initializer_list<ZTTouch*> touches) { send(ztTouchTypeBegan, touches); }
    void moved(std::initializer_list<ZTTouch*> touches) { send(ztTouchTypeMoved, touches); }
    void ended(std::initializer_list<ZTTouch*> touches) { send(ztTouchTypeEnded, touches); }

    // The log so far, emptied.
    Log take() { return std::exchange(log, {}); }

    // Reads the priorities in serving order, so a test can check the sorted list without sending a
    // touch.
    std::vector<int> targetedPriorities() const {
        std::vector<int> out;
        for (const auto& h : dispatcher->targetedHandlers()) out.push_back(h->priority());
        return out;
    }
};

// --- order ------------------------------------------------------------------

TEST_F(TouchDispatcherTest, ServesSmallerPriorityFirstAndTheLatestRegistrationFirstAmongEquals) {
    // Registered A (0), B (-128), C (0): served B, C, A, for both kinds.
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B"), c = OneByOne::make(log, "C");
    // All three refuse. They are registered as swallowing, so the first claim would end the walk
    // and hide the order of the rest.
    for (auto* d : {a.get(), b.get(), c.get()}) d->claims = [](ZTTouch*) { return false; };
    auto sa = AllAtOnce::make(log, "SA"), sb = AllAtOnce::make(log, "SB"), sc = AllAtOnce::make(log, "SC");
    // B goes to the front with -128. C has the same priority as A but was added later, so it is
    // placed before A, which gives B, C, A.
    dispatcher->addTargetedDelegate(a, 0, true);
    dispatcher->addTargetedDelegate(b, -128, true);
    dispatcher->addTargetedDelegate(c, 0, true);
    dispatcher->addStandardDelegate(sa, 0);
    dispatcher->addStandardDelegate(sb, -128);
    dispatcher->addStandardDelegate(sc, 0);
    // A standard handler comes after every targeted one, whatever its priority.
    auto early = AllAtOnce::make(log, "early");
    dispatcher->addStandardDelegate(early, -1000);

    began({touchAt(1)});
    EXPECT_EQ(take(), (Log{"B:began t1", "C:began t1", "A:began t1", "early:began [t1]", "SB:began [t1]",
                           "SC:began [t1]", "SA:began [t1]"}));
}

TEST_F(TouchDispatcherTest, SetPriorityResortsKeepingTheOrderOfEqualPriorities) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B"), c = OneByOne::make(log, "C");
    for (auto* d : {a.get(), b.get(), c.get()}) d->claims = [](ZTTouch*) { return false; };
    dispatcher->addTargetedDelegate(a, 10, false);
    dispatcher->addTargetedDelegate(b, 0, false);
    dispatcher->addTargetedDelegate(c, 0, false);  // order: C, B, A

    // A moves from 10 to 0. Unlike a new registration, which goes in front of its equals, it stays
    // behind C and B, where it already stood.
    dispatcher->setPriority(0, a);  // joins the zeros behind them: a stable re-sort
    began({touchAt(1)});
    EXPECT_EQ(take(), (Log{"C:began t1", "B:began t1", "A:began t1"}));

    // B leaves the zeros for -1 and moves to the front, while C and A keep their places: B, C, A.
    dispatcher->setPriority(-1, b);
    auto stranger = OneByOne::make(log, "X");
    dispatcher->setPriority(-50, stranger);  // not registered: nothing changes
    began({touchAt(2)});
    EXPECT_EQ(take(), (Log{"B:began t2", "C:began t2", "A:began t2"}));
    EXPECT_EQ(targetedPriorities(), (std::vector<int>{-1, 0, 0}));
}

// --- claiming and swallowing --------------------------------------------------

TEST_F(TouchDispatcherTest, ASwallowedTouchReachesOnlyItsClaimerInEveryPhase) {
    auto w = OneByOne::make(log, "W"), later = OneByOne::make(log, "L");
    auto s = AllAtOnce::make(log, "S");
    dispatcher->addTargetedDelegate(w, -1, true);
    dispatcher->addTargetedDelegate(later, 0, true);
    // The lower number does not help S: the targeted handlers are asked first, and W swallows the
    // touch before the standard ones get their turn.
    dispatcher->addStandardDelegate(s, -5);

    // The same touch object goes through all phases, because a claim is remembered by touch. A new
    // touch at the same place would belong to nobody.
    ZTTouch* t1 = touchAt(1);
    began({t1});
    moved({t1});
    ended({t1});
    EXPECT_EQ(take(), (Log{"W:began t1", "W:moved t1", "W:ended t1"}));
    // The end of the touch also removes it from the handler's claims, so they do not pile up over
    // time.
    EXPECT_TRUE(dispatcher->targetedHandlers()[0]->claimedTouches().empty());
}

TEST_F(TouchDispatcherTest, ANonSwallowingClaimerLetsLaterHandlersClaimAndSeeTheTouch) {
    auto n = OneByOne::make(log, "N"), later = OneByOne::make(log, "L");
    auto s = AllAtOnce::make(log, "S");
    // With swallowing off a claim is not exclusive. N and L both hold t1 and both get its later
    // phases, and S gets the touch as well.
    dispatcher->addTargetedDelegate(n, -1, false);
    dispatcher->addTargetedDelegate(later, 0, false);
    dispatcher->addStandardDelegate(s, 0);

    ZTTouch* t1 = touchAt(1);
    began({t1});
    moved({t1});
    ended({t1});
    EXPECT_EQ(take(), (Log{"N:began t1", "L:began t1", "S:began [t1]",  //
                           "N:moved t1", "L:moved t1", "S:moved [t1]",  //
                           "N:ended t1", "L:ended t1", "S:ended [t1]"}));
}

TEST_F(TouchDispatcherTest, AHandlerThatRefusedATouchNeverSeesItsLaterPhases) {
    auto refuser = OneByOne::make(log, "R"), claimer = OneByOne::make(log, "C");
    refuser->claims = [](ZTTouch*) { return false; };
    // Registered as swallowing, but that takes effect only with a claim. R refuses, so C is still
    // offered the touch and R hears nothing more about it.
    dispatcher->addTargetedDelegate(refuser, -1, true);
    dispatcher->addTargetedDelegate(claimer, 0, true);

    ZTTouch* t1 = touchAt(1);
    began({t1});
    moved({t1});
    send(ztTouchTypeCancelled, {t1});
    EXPECT_EQ(take(), (Log{"R:began t1", "C:began t1", "C:moved t1", "C:cancelled t1"}));
}

TEST_F(TouchDispatcherTest, AClaimerWithoutAMovedCallStillSwallowsTheMovedPhase) {
    auto w = OneByOne::make(log, "W");
    auto s = AllAtOnce::make(log, "S");
    dispatcher->addTargetedDelegate(w, 0, true);
    dispatcher->addStandardDelegate(s, 0);
    ZTTargetedTouchHandler* handler = dispatcher->targetedHandlers()[0];
    // Clears only the moved bit, as for a delegate that does not handle that call. Whether the
    // call is made and whether the touch is swallowed are separate decisions, and the second must
    // still hold.
    handler->setEnabledSelectors(handler->enabledSelectors() & ~ztTouchSelectorMovedBit);

    ZTTouch* t1 = touchAt(1);
    began({t1});
    moved({t1});  // no call to W, and still nothing for S
    ended({t1});
    EXPECT_EQ(take(), (Log{"W:began t1", "W:ended t1"}));
}

TEST_F(TouchDispatcherTest, EachTouchIsOfferedAloneAndTheStandardHandlersGetWhatNobodySwallowed) {
    auto w = OneByOne::make(log, "W"), later = OneByOne::make(log, "L");
    // W takes t1 only and L takes nothing. So t1 stops at W, t2 passes both, and S gets a set that
    // holds just t2.
    w->claims = [](ZTTouch* t) { return label(t) == "t1"; };
    later->claims = [](ZTTouch*) { return false; };
    auto s = AllAtOnce::make(log, "S");
    dispatcher->addTargetedDelegate(w, -1, true);
    dispatcher->addTargetedDelegate(later, 0, true);
    dispatcher->addStandardDelegate(s, 0);

    ZTTouch* t1 = touchAt(1);
    ZTTouch* t2 = touchAt(2);
    began({t1, t2});
    EXPECT_EQ(take(), (Log{"W:began t1", "W:began t2", "L:began t2", "S:began [t2]"}));

    // Both swallowed: the standard handlers get no call at all.
    later->claims = [](ZTTouch*) { return true; };
    ZTTouch* t3 = touchAt(3);
    ZTTouch* t4 = touchAt(4);
    // W now claims t3 and L claims t4, so no touch is left over. An empty set must not turn into a
    // call to S.
    w->claims = [t3](ZTTouch* t) { return t == t3; };
    began({t3, t4});
    EXPECT_EQ(take(), (Log{"W:began t3", "W:began t4", "L:began t4"}));
}

TEST_F(TouchDispatcherTest, WithOneKindOnlyTheOtherRulesStillHold) {
    // Standard handlers alone get the whole set.
    auto s = AllAtOnce::make(log, "S");
    dispatcher->addStandardDelegate(s, 0);
    began({touchAt(1), touchAt(2)});
    EXPECT_EQ(take(), (Log{"S:began [t1,t2]"}));
    // The standard handler is taken out so that the second half runs with targeted handlers only.
    dispatcher->removeDelegate(s);

    // Targeted handlers alone: swallowing stops the later ones.
    auto w = OneByOne::make(log, "W"), later = OneByOne::make(log, "L");
    dispatcher->addTargetedDelegate(w, 0, true);
    dispatcher->addTargetedDelegate(later, 1, true);
    began({touchAt(3)});
    EXPECT_EQ(take(), (Log{"W:began t3"}));
}

TEST_F(TouchDispatcherTest, EndedAndCancelledGiveTheClaimUp) {
    // Both ways of finishing a touch must behave alike, so the same steps run for each.
    for (int last : {ztTouchTypeEnded, ztTouchTypeCancelled}) {
        SCOPED_TRACE(last);
        auto w = OneByOne::make(log, "W");
        dispatcher->addTargetedDelegate(w, 0, true);
        ZTTouch* t1 = touchAt(1);
        began({t1});
        send(last, {t1});
        EXPECT_TRUE(dispatcher->targetedHandlers()[0]->claimedTouches().empty());
        // Throws away the notes of the began and closing calls. In the second round this also
        // removes the "~W" that the first round's delegate wrote when its last reference went at
        // the end of the loop body.
        take();
        // W is still registered, but it no longer holds a claim on t1, so the late move reaches
        // nobody.
        moved({t1});
        EXPECT_EQ(take(), Log{});
        dispatcher->removeAllDelegates();
        take();
    }
}

// --- changes during a dispatch ---------------------------------------------------

TEST_F(TouchDispatcherTest, ADelegateRemovingItselfSeesTheRestOfThatCallOnly) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B");
    b->claims = [](ZTTouch*) { return false; };
    a->claims = [](ZTTouch*) { return false; };
    // The callback keeps a raw pointer to its own delegate. A Ref would make A own itself through
    // its callback, and the "~A" expected at the end would never be written.
    a->onBegan = [this, a = a.get()](ZTTouch* t) {
        if (label(t) == "t1") dispatcher->removeDelegate(a);
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    a.reset();  // the registration alone keeps A now

    ZTTouch* t1 = touchAt(1);
    // A asks for its removal during t1, yet it is still offered t2, since both touches belong to
    // the same dispatch.
    began({t1, touchAt(2)});
    // A is released once the dispatch is over, not before.
    EXPECT_EQ(take(), (Log{"A:began t1", "B:began t1", "A:began t2", "B:began t2", "~A"}));
    began({touchAt(3)});
    EXPECT_EQ(take(), (Log{"B:began t3"}));
}

TEST_F(TouchDispatcherTest, RemovingAndReAddingInsideACallbackKeepsTheOldRegistration) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B");
    b->claims = [](ZTTouch*) { return false; };
    // Both calls are queued while the dispatch runs. Adding a delegate that is waiting to be
    // removed cancels the removal and does not make a new registration, so the -500 and the false
    // passed here have no effect.
    a->onBegan = [this, a = a.get()](ZTTouch*) {
        dispatcher->removeDelegate(a);
        dispatcher->addTargetedDelegate(a, -500, false);
    };
    dispatcher->addTargetedDelegate(a, 0, true);
    // B is asked first and refuses, so t1 reaches A, which claims it because no claims function is
    // set.
    dispatcher->addTargetedDelegate(b, -10, false);

    ZTTouch* t1 = touchAt(1);
    began({t1});
    take();
    // Still two handlers: A was neither dropped nor registered a second time.
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 2u);
    ZTTouchHandler* kept = dispatcher->findHandler(a);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->priority(), 0);
    EXPECT_TRUE(static_cast<ZTTargetedTouchHandler*>(kept)->swallowsTouches());
    // The claim made in that call survives with the registration.
    moved({t1});
    EXPECT_EQ(take(), (Log{"A:moved t1"}));
}

TEST_F(TouchDispatcherTest, AdditionsInsideACallbackWaitForTheNextDispatch) {
    auto a = OneByOne::make(log, "A"), c = OneByOne::make(log, "C"), d = OneByOne::make(log, "D");
    for (auto* x : {a.get(), c.get(), d.get()}) x->claims = [](ZTTouch*) { return false; };
    // c is kept as a raw pointer, but d by reference, because the callback has to give up the
    // test's own reference to D from inside.
    a->onBegan = [this, c = c.get(), &d](ZTTouch* t) {
        if (label(t) != "t1") return;
        dispatcher->addTargetedDelegate(c, 0, false);
        // Added and removed in the same call: the addition is simply taken
        // back, and with it the only hold on D.
        OneByOne* raw = d.get();
        dispatcher->addTargetedDelegate(raw, 0, false);
        d.reset();
        dispatcher->removeDelegate(raw);
    };
    dispatcher->addTargetedDelegate(a, 0, false);

    began({touchAt(1), touchAt(2)});
    // "~D" stands between the two touches: the queued addition let go of D immediately, not at the
    // end of the dispatch. C is missing for t2, as its addition is still waiting.
    EXPECT_EQ(take(), (Log{"A:began t1", "~D", "A:began t2"}));
    // The addition is now in place. C shares priority 0 with A and is newer, so it is asked first.
    began({touchAt(3)});
    EXPECT_EQ(take(), (Log{"C:began t3", "A:began t3"}));
}

TEST_F(TouchDispatcherTest, RemoveAllInsideACallbackEmptiesBothListsAfterTheDispatch) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B"), late = OneByOne::make(log, "late");
    auto s = AllAtOnce::make(log, "S");
    a->claims = [](ZTTouch*) { return false; };
    a->onBegan = [this, &late](ZTTouch*) {
        dispatcher->removeAllDelegates();
        dispatcher->addTargetedDelegate(late, -100, false);  // applied first, then emptied too
        late.reset();
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    // B claims the touch and swallows it, which is why the expected log has no began call for S.
    dispatcher->addTargetedDelegate(b, 1, true);
    dispatcher->addStandardDelegate(s, 0);
    // From here on the registrations are the only owners, so each "~" entry shows exactly when the
    // dispatcher let go of its handler.
    a.reset();
    b.reset();
    s.reset();

    began({touchAt(1)});
    // The rest of the dispatch is still served; every delegate goes at its end:
    // the standard list first, then the targeted one (where "late" had been
    // put first), each from its last handler back.
    EXPECT_EQ(take(), (Log{"A:began t1", "B:began t1", "~S", "~B", "~A", "~late"}));
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
}

TEST_F(TouchDispatcherTest, PriorityChangesInsideADispatchWaitForItsEnd) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B"), c = OneByOne::make(log, "C"),
         d = OneByOne::make(log, "D");
    for (auto* x : {a.get(), b.get(), c.get(), d.get()}) x->claims = [](ZTTouch*) { return false; };
    a->onBegan = [this, a = a.get(), c = c.get(), d = d.get()](ZTTouch* t) {
        if (label(t) != "t1") return;
        // The new priorities are A 30, C -5 and D -5, while B keeps 10. Sorted once the dispatch
        // is over, that gives D, C, B, A.
        dispatcher->setPriority(30, a);
        dispatcher->setPriority(-5, c);
        // A queued addition takes its new priority at once, and as the newest
        // registration it goes before C at -5.
        dispatcher->addTargetedDelegate(d, 50, false);
        dispatcher->setPriority(-5, d);
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 10, false);
    dispatcher->addTargetedDelegate(c, 20, false);

    // The running walk keeps its order, for the second touch too.
    began({touchAt(1), touchAt(2)});
    EXPECT_EQ(take(), (Log{"A:began t1", "B:began t1", "C:began t1", "A:began t2", "B:began t2", "C:began t2"}));
    began({touchAt(3)});
    EXPECT_EQ(take(), (Log{"D:began t3", "C:began t3", "B:began t3", "A:began t3"}));
    // The first -5 is D and the second is C, as the log for t3 shows.
    EXPECT_EQ(targetedPriorities(), (std::vector<int>{-5, -5, 10, 30}));
}

TEST_F(TouchDispatcherTest, ANestedDispatchLeavesTheOuterWalkAndItsQueueAlone) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B");
    for (auto* x : {a.get(), b.get()}) x->claims = [](ZTTouch*) { return false; };
    a->onBegan = [this, b = b.get()](ZTTouch* t) {
        // Lets the nested touch t2 through without acting on it; otherwise the callback would send
        // it again and never stop.
        if (label(t) != "t1") return;
        // The removal is queued in the outer dispatch and must survive the end of the inner one.
        // If the inner end applied it, B would miss t1, which the outer walk still has to offer.
        dispatcher->removeDelegate(b);
        began({touchAt(2)});  // served in full, B included
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    b.reset();

    began({touchAt(1)});
    // A gets t1, then A and B get t2 in the inner dispatch, then the outer walk goes on with B for
    // t1. B is destroyed only after that.
    EXPECT_EQ(take(), (Log{"A:began t1", "A:began t2", "B:began t2", "B:began t1", "~B"}));
}

TEST_F(TouchDispatcherTest, ACallbackThatThrowsStillEndsTheDispatch) {
    auto a = OneByOne::make(log, "A"), b = OneByOne::make(log, "B");
    a->onBegan = [this, b = b.get()](ZTTouch*) {
        dispatcher->removeDelegate(b);
        // Thrown after the removal has been queued, so the test can see that ending the dispatch
        // this way still carries out waiting changes.
        throw ZTException(ZTInternalInconsistencyException, "boom");
    };
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);

    EXPECT_THROW(began({touchAt(1)}), ZTException);
    // A dispatcher left locked would queue each later change for good. It must be unlocked again,
    // with B's removal done and the new addition of C taking effect at once.
    EXPECT_FALSE(dispatcher->isLocked());
    EXPECT_EQ(dispatcher->findHandler(b), nullptr);
    auto c = OneByOne::make(log, "C");
    dispatcher->addTargetedDelegate(c, 0, false);
    EXPECT_NE(dispatcher->findHandler(c), nullptr);
}

// --- switching delivery off ---------------------------------------------------

TEST_F(TouchDispatcherTest, WithDispatchOffNoDelegateSeesAnyPhase) {
    auto w = OneByOne::make(log, "W");
    auto s = AllAtOnce::make(log, "S");
    dispatcher->addTargetedDelegate(w, 0, false);
    dispatcher->addStandardDelegate(s, 0);
    ZTTouch* t1 = touchAt(1);
    // Makes the claim while delivery is still on, so there is something that could be lost during
    // the pause.
    began({t1});
    take();

    dispatcher->setDispatchEvents(false);
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    // Sends each phase for the claimed touch and for a new one. The events are dropped before they
    // reach a handler, so they neither make calls nor change claims.
    for (int phase : {ztTouchTypeBegan, ztTouchTypeMoved, ztTouchTypeEnded, ztTouchTypeCancelled}) {
        send(phase, {t1});
        send(phase, {touchAt(2)});
    }
    EXPECT_EQ(take(), Log{});
    // The dropped end left the claim in place.
    EXPECT_TRUE(dispatcher->targetedHandlers()[0]->claimedTouches().containsObject(t1));

    dispatcher->setDispatchEvents(true);
    // W gets the move without a new began, which shows that its claim lasted through the pause. It
    // does not swallow, so S gets the touch as well.
    moved({t1});
    EXPECT_EQ(take(), (Log{"W:moved t1", "S:moved [t1]"}));
}

// --- lifetime and refusal -----------------------------------------------------

TEST_F(TouchDispatcherTest, ARegistrationKeepsItsDelegateAliveUntilItIsRemoved) {
    auto a = OneByOne::make(log, "A");
    auto s = AllAtOnce::make(log, "S");
    auto both = Both::make(log, "Both");
    auto twice = OneByOne::make(log, "Twice");
    // Raw pointers serve to name the delegates in removeDelegate after the references below are
    // gone. A Ref here would keep the objects alive and spoil the check.
    ZTObject* const bothDelegate = both.get();
    ZTObject* const twiceDelegate = twice.get();
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addStandardDelegate(s, 0);
    dispatcher->addTargetedDelegate(both, 0, false);
    dispatcher->addStandardDelegate(both, 0);
    // Registering the same delegate twice is allowed and makes two handlers, each with its own
    // hold on it.
    dispatcher->addTargetedDelegate(twice, 0, false);
    dispatcher->addTargetedDelegate(twice, 0, false);
    a.reset();
    s.reset();
    both.reset();
    twice.reset();
    // The log is still empty although the test has given up its references, so the registrations
    // alone keep the delegates alive.
    EXPECT_EQ(take(), Log{});

    // Removing null does nothing: no delegate goes, and the counts checked further down still
    // hold.
    dispatcher->removeDelegate(nullptr);
    // Each registration is its own: one removal takes one of them.
    dispatcher->removeDelegate(twiceDelegate);
    EXPECT_EQ(take(), Log{});
    dispatcher->removeDelegate(twiceDelegate);
    EXPECT_EQ(take(), Log{"~Twice"});

    // One removal takes both registrations of a delegate registered both ways.
    dispatcher->removeDelegate(bothDelegate);
    EXPECT_EQ(take(), Log{"~Both"});
    // Only S and A are left, one in each list.
    ASSERT_EQ(dispatcher->standardHandlers().size(), 1u);
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);

    // The standard list is released before the targeted one, the same order as after
    // removeAllDelegates.
    dispatcher.reset();  // the dispatcher's end releases the rest
    EXPECT_EQ(take(), (Log{"~S", "~A"}));
}

TEST_F(TouchDispatcherTest, HandlerFactoriesKeepTheDelegateAndMarkEveryPhase) {
    auto o = OneByOne::make(log, "O");
    auto s = AllAtOnce::make(log, "S");
    {
        // The factories return autoreleased handlers. This inner scope frees them at its closing
        // brace, so the counts below it show what the handlers had held.
        ZTAutoreleaseScope scope;
        ZTTargetedTouchHandler* targeted = ZTTargetedTouchHandler::handlerWithDelegate(o, -3, true);
        ZTStandardTouchHandler* standard = ZTStandardTouchHandler::handlerWithDelegate(s, 7);
        ZTTouchHandler* plain = ZTTouchHandler::handlerWithDelegate(o, 1);
        EXPECT_EQ(targeted->delegate(), o.get());
        EXPECT_EQ(targeted->priority(), -3);
        EXPECT_TRUE(targeted->swallowsTouches());
        EXPECT_TRUE(targeted->claimedTouches().empty());
        EXPECT_EQ(targeted->enabledSelectors(), ztTouchSelectorAllBits);
        EXPECT_EQ(standard->priority(), 7);
        EXPECT_EQ(standard->enabledSelectors(), ztTouchSelectorAllBits);
        // A plain handler has no phase enabled; the targeted and standard factories switch on all
        // of them.
        EXPECT_EQ(plain->enabledSelectors(), 0);
        // Three holds on O: the test's own reference, the targeted handler and the plain one. S
        // has two, its own reference and the standard handler.
        EXPECT_EQ(o->retainCount(), 3u);
        EXPECT_EQ(s->retainCount(), 2u);
    }
    EXPECT_EQ(o->retainCount(), 1u);
    EXPECT_EQ(s->retainCount(), 1u);
}

TEST_F(TouchDispatcherTest, RefusesADelegateWithoutTheInterfaceNamingIt) {
    auto oneByOne = OneByOne::make(log, "O");
    auto allAtOnce = AllAtOnce::make(log, "S");
    auto plain = Probe::make(log, "P");
    // named is text that must appear in the exception's reason, so whoever registers the wrong
    // object learns which interface it lacks.
    struct Case {
        const char* what;
        std::function<void()> add;
        const char* named;
    };
    // The factory is listed as well as the dispatcher's own methods, because a handler made by
    // hand has to be refused in the same way.
    const Case cases[] = {
        {"all-at-once as one-by-one", [&] { dispatcher->addTargetedDelegate(allAtOnce, 0, true); },
         "ZTTouchOneByOneDelegate"},
        {"one-by-one as all-at-once", [&] { dispatcher->addStandardDelegate(oneByOne, 0); },
         "ZTTouchAllAtOnceDelegate"},
        {"plain object", [&] { dispatcher->addTargetedDelegate(plain, 0, true); }, "ZTTouchOneByOneDelegate"},
        {"null", [&] { dispatcher->addStandardDelegate(nullptr, 0); }, "null"},
        {"factory", [&] { ZTTargetedTouchHandler::handlerWithDelegate(plain, 0, true); }, "ZTTouchOneByOneDelegate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Caught by hand because the exception's name and reason are checked too. ADD_FAILURE does
        // not end the test, so the remaining cases still run.
        try {
            c.add();
            ADD_FAILURE() << "accepted";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInvalidArgumentException);
            EXPECT_NE(e.reason().find(c.named), std::string::npos) << e.reason();
        }
    }
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
    // A refused delegate must not stay retained: only the test's own reference is left after the
    // two attempts with this object.
    EXPECT_EQ(plain->retainCount(), 1u);
}

}  // namespace
