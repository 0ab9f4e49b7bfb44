#pragma once
// The screen tests of the player lists (friends, friend requests, enemies):
// rows of RoleCardList in the shared list scroller, one list call on opening.
// PlayerListTest<Screen, Base> shows the screen against the stand-in server
// with its rows slid in, waits for a step's replies, reads the rows' uids,
// the recorded texts and the last parameters sent, checks the scroller and the
// rows' places, and plays the two ways a reply comes after the screen went:
// a screen made and gone at once, and a row's button tapped with its reply
// held back just before the screen goes. Base is ScreenTest or RootScreenTest.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"

template <class Screen, class Base = ScreenTest>
class PlayerListTest : public Base {
protected:
    using Kind = typename Base::Kind;

    PlayerListTest() {
        this->options_.rootLayer = true;
        this->options_.recordOverlays = true;
        this->options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        Base::TearDown();
    }

    // A new screen on the root layer, its first list come and its rows slid in.
    Screen* showScreen() {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = Screen::layer();
        EXPECT_TRUE(screen_);
        this->root_->addChild(screen_.get());
        this->stepFrames(1);
        EXPECT_TRUE(this->settle());
        slideIn();
        return screen_.get();
    }
    void slideIn() { this->advance(Screen::rowDelay(screen_->itemList().size()) + Screen::kSlideTime + 0.05); }
    // The step, its replies and the rows in place.
    template <class Step>
    void answered(Step step) {
        step();
        ASSERT_TRUE(this->settle());
        this->stepFrames(1);
        slideIn();
    }

    std::vector<std::string> rowUids() const {
        std::vector<std::string> uids;
        for (const Ref<RoleCardList>& row : screen_->itemList()) uids.push_back((*row->itemDict()).value("f_uid", ""));
        return uids;
    }
    std::vector<std::string> texts(Kind kind) const {
        std::vector<std::string> out;
        for (const auto& record : this->recorder_.recordsOf(kind)) out.push_back(record.text);
        return out;
    }
    // The last wait overlay shown was closed again.
    bool overlayClosed() const {
        const auto& records = this->recorder_.records();
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (it->kind == Kind::CloseLoading) return true;
            if (it->kind == Kind::ShowLoading) return false;
        }
        return true;
    }
    nlohmann::json lastParams(const char* path) const {
        const std::vector<nlohmann::json> sent = this->requestsOf(path);
        return sent.empty() ? nlohmann::json() : sent.back()["params"];
    }

    // The list scroller under the tab bar: 296 points high (more on the
    // 4-inch screen), its content of the height.
    void expectListScroller(float contentHeight) const {
        const Helper* helper = Helper::sharedHelper();
        const float fix = helper->winSizeHFix();
        ScrollMan* scroller = ScrollMan::sharedScrollMan();
        EXPECT_EQ(scroller->position(), CGPointMake(0, helper->winSizeH() - 204 - fix));
        EXPECT_EQ(scroller->scrollViewSize().height, 296 + 2 * fix);
        EXPECT_EQ(scroller->scrollView()->contentSize().height, contentHeight);
    }
    // The rows 87 points apart, the first one's centre at the height.
    void expectRowsFrom(float top) const {
        const auto& rows = screen_->itemList();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k]->position(), CGPointMake(rows[k]->contentSize().width / 2 + 10, top - 87 * float(k)))
                << k;
        }
    }

    // A screen made and taken off at once: its first list's reply comes after it went.
    void showAndLeaveAtOnce() {
        {
            Ref<Screen> gone = Screen::layer();
            this->root_->addChild(gone.get());
            this->stepFrames(1);
            gone->removeFromParentAndCleanup(true);
        }
        ASSERT_TRUE(this->settle());
        this->stepFrames(1);
    }
    // Shows the screen, taps the button of the frame on its first row with the
    // path's reply held back (so that it cannot come while the tap's frames
    // run), and takes the screen off before the reply comes.
    void tapThenLeave(const char* frame, const char* path) {
        showScreen();
        Ref<Screen> held = screen_;
        ASSERT_FALSE(held->itemList().empty());
        ZTSprite* button = this->nodeShowing(frame, held->itemList()[0].get());
        ASSERT_NE(button, nullptr) << frame;
        this->holdReplies({{"path", path}, {"count", 1}});
        this->tap(this->centreOf(button));
        held->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        ASSERT_TRUE(this->settle());
        this->stepFrames(1);
    }

    Ref<Screen> screen_;
};
