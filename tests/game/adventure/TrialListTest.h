#pragma once
// The fixture of the trial and activity list tests: a screen of the lists
// on the stand-in root layer (KWUC rootLayer) against the stand-in server,
// with the overlays recorded and the sheets the root scene loads for them;
// the rows it shows, the toasts on the root layer, the page views begun, and
// a tap with every reply it asked for. TrialShots<Test> runs a test on both
// phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/adventure/TrialLayer.h"
#include "game/adventure/TrialSubLayer.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScrollMan.h"
#include "platform/kit/Analytics.h"
#include "tests/support/ScreenFixture.h"

class TrialListTest : public ScreenTest {
protected:
    using Texts = std::vector<std::string>;

    TrialListTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* sheet : {"TrialSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist",
                                  "Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        KWUC::sharedKWUC()->setResetList(true);
        ScreenTest::TearDown();
    }

    // A new screen of the class on the stand-in root, its list in and slid into place.
    template <class Screen>
    Screen* open() {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        Screen* screen = Screen::layer();
        screen_ = screen;
        root_->addChild(screen);
        EXPECT_TRUE(settle());
        advance(0.5);
        return screen;
    }
    // The rows of the screen shown, in list order.
    std::vector<TrialRow*> rows() const {
        std::vector<TrialRow*> out;
        if (auto* groups = dynamic_cast<TrialLayer*>(screen_.get())) {
            for (const Ref<TrialRow>& row : groups->itemList()) out.push_back(row.get());
        } else if (auto* stages = dynamic_cast<TrialSubLayer*>(screen_.get())) {
            for (const Ref<TrialRow>& row : stages->itemList()) out.push_back(row.get());
        }
        return out;
    }
    // The trial frame the sprite shows, or "?".
    static std::string frameOf(ZTSprite* sprite) {
        for (const char* frame : {"TrialItemPass", "TrialItemNew", "TrialItemOpen", "TrialItemClose",
                                  "TrialItemBackGround", "TrialItemBackGroundOn", "TrialItemBackGroundOff",
                                  "TrialSubItemBackGround", "TrialSubItemBackGroundOn"}) {
            if (shows(sprite, frame)) return frame;
        }
        return "?";
    }
    // A tap and every reply it asked for.
    void tapAndSettle(CGPoint gl) {
        tap(gl);
        ASSERT_TRUE(settle());
        ZTDirector::sharedDirector()->endOfEvent();
    }
    // The toasts running on the root layer, and all of them taken down.
    Texts toasts() const {
        Texts out;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child)) {
                if (tip->running()) out.push_back(tip->text());
            }
        }
        return out;
    }
    void closeToasts() {
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child)) tip->close();
        }
    }
    // The page views begun, in order.
    static Texts pagesBegun() {
        Texts pages;
        for (const auto& record : platform::Analytics::shared().records()) {
            if (record.kind == platform::Analytics::Record::Kind::PageBegin) pages.push_back(record.name);
        }
        return pages;
    }
    static ScrollMan* scroller() { return ScrollMan::sharedScrollMan(); }

    Ref<ZTLayer> screen_;
};

// The test on the profile of its parameter ("iphone4", "iphone5").
template <class Test>
class TrialShots : public Test, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return this->GetParam(); }
};
