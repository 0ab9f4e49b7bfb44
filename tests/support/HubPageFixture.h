#pragma once
// The screen tests of the adventure hub's pages (tasks, fishing, goddess
// worship): HubPageTest<Page> keeps the page under test (page_) on a stand-in
// root layer with the overlays recorded, and plays the two ways a reply comes
// after the page went: a page made and freed at once while its first reply is
// on the way, and a shown page taken off after a step whose reply is held back.

#include <gtest/gtest.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "tests/support/ScreenFixture.h"

template <class Page>
class HubPageTest : public ScreenTest {
protected:
    HubPageTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }

    // A page made and taken off at once: nothing holds it while its first
    // reply is on the way, and the reply comes to no page.
    void leaveAtOnce() {
        ZTWeak<Page> gone(Page::layer());
        root_->addChild(gone.get());
        stepFrames(1);
        gone.get()->removeFromParentAndCleanup(true);
        stepFrames(1);
        EXPECT_TRUE(gone.expired()) << "nothing holds it";
        ASSERT_TRUE(settle());
        advance(0.5);
    }
    // The step on the shown page with the path's reply held back, the page
    // taken off before the reply comes, and the replies let come.
    template <class Step>
    void stepThenLeave(const char* path, Step step) {
        holdReplies({{"path", path}});
        step();
        page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        ASSERT_TRUE(settle());
    }

    Ref<Page> page_;
};
