// The soul-calling page against the stand-in server's calling book (3 calls a
// day, none made, no cakes; souls 3, 5, 2 in turn): the first call sent
// without a prompt and its reveal (taps before its end do nothing, the first
// after it dismisses), the buy prompt from the second call on without a cake
// and the cake bought, the calls used up, a negative cake count, the busy
// flag through a failed and a refused call, and screenshots of the page, the
// reveal mid-way and its end on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/CallingLayer.h"
#include "game/cards/MiniCard.h"
#include "game/cards/MiniRoleCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/shell/TipMaid.h"
#include "game/shell/TopBar.h"
#include "platform/bundle/Bundle.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

// Drives the calling page through the picker, the call request, the timed reveal and the cake
// prompt, checking labels, flags, sent requests and pictures. SetUp puts the shared state and top
// bar on the root layer. Each test then goes through open(), which builds the page and waits for
// it, and choose(), which must come before a call because the button opens the picker while no
// card is chosen. The picker, the maid and the player state are shared singletons that outlive a
// test, so TearDown puts them back.
class CallingPageTest : public RootScreenTest {
protected:
    CallingPageTest() {
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the setup goes on.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        KWUC* state = KWUC::sharedKWUC();
        // Camp 1 has to agree with the camp albumCard() asks for, or the chosen card would not be
        // one of the player's own.
        state->setUserCamp(1);
        state->setUserMoney(50);
        state->setParentLayer(root_.get());
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
    }
    // Runs after a failed assertion too, so page_ may still be null here. The parent layer is
    // cleared because the singleton would otherwise go on pointing at this test's root layer.
    void TearDown() override {
        TipMaid::sharedTipMaid()->close();
        MiniRoleCard::sharedMiniRoleCard()->close();
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        KWUC::sharedKWUC()->setParentLayer(nullptr);
        KWUC::sharedKWUC()->setCacheDict(json::object());
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }
    // Overwrites page_, so a test that opens a second page takes the first off the root itself.
    // The check on settle() is an EXPECT because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns one.
    CallingLayer* open() {
        page_ = CallingLayer::layer();
        root_->addChild(page_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(2);
        return page_.get();
    }
    // The first five-star card of the player's camp, as the picker hands it over.
    static json albumCard() { return SqlMan::sharedSqlMan()->getCampAllPurpleMiniCardRows(1).at(0); }
    // Chooses the card through the call button and the picker.
    void choose() {
        // With no card chosen yet this press opens the picker and sends nothing.
        page_->callButtonClick(nullptr);
        ASSERT_EQ(MiniRoleCard::sharedMiniRoleCard()->parent(), root_.get()) << "the picker opens on the hub";
        EXPECT_FALSE(page_->callMenuItem()->isEnabled()) << "off while the picker is open";
        MiniRoleCard::sharedMiniRoleCard()->close();
        // The card is handed over directly after the picker is closed, so the picker's own touch
        // handling plays no part in these tests.
        page_->mRCClick(albumCard());
        EXPECT_TRUE(page_->selectCallingCard());
    }
    // Calls, lets the reveal run to its end and dismisses it.
    void callAndDismiss() {
        page_->callButtonClick(nullptr);
        ASSERT_TRUE(settle());
        // The count shows after 0.5 + 1.0 + 0.1 + 0.15 + 0.15 = 1.9 s; 2.2 s leaves 0.3 s to
        // spare. A tap any earlier would be ignored and leave the reveal up.
        advance(2.2);
        ASSERT_TRUE(page_->canCalling());
        tap(centre());
        EXPECT_FALSE(page_->canCalling());
    }
    std::string cakes() const { return page_->cakeNumLabel()->string(); }
    ztColor3B cakeColour() const { return page_->cakeNumLabel()->color(); }

    // Holds the page beyond its removal from the root, so the raw pointer from open() stays good
    // until TearDown or the next open().
    Ref<CallingLayer> page_;
};

// Cases on the one phone screen.
INSTANTIATE_TEST_SUITE_P(Phone, CallingPageTest, testing::Values("iphone4"));

bool callingSameColour(ztColor3B a, ztColor3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_P(CallingPageTest, TheFirstCallGoesWithoutACakeAndItsRevealWaitsForItsEnd) {
    CallingLayer* page = open();
    EXPECT_EQ(page->callCountLabel()->string(), "招魂次数: 0/3");
    EXPECT_EQ(cakes(), "x0");
    EXPECT_TRUE(callingSameColour(cakeColour(), CallingLayer::kRed));
    EXPECT_TRUE(page->callMenuItem()->isEnabled());
    EXPECT_FALSE(page->iscalled());

    choose();
    EXPECT_TRUE(page->callMenuItem()->isEnabled());
    // The two fallbacks differ, "?" here and "" below, so an id missing on both sides fails
    // instead of matching.
    const std::string cardId = albumCard().value("f_system_card_id", "?");
    EXPECT_EQ(KWUC::sharedKWUC()->cacheDict().value("f_system_card_id", ""), cardId);
    page->callButtonClick(nullptr);
    ASSERT_TRUE(settle());
    const auto calls = requestsOf(CallingLayer::kCallPath);
    ASSERT_EQ(calls.size(), 1u) << "0 of 3 calls and no cake: sent without a prompt";
    EXPECT_EQ(calls[0]["params"].value("card_id", ""), cardId);
    EXPECT_FALSE(TipMaid::sharedTipMaid()->running());
    EXPECT_EQ(page->callCountLabel()->string(), "招魂次数: 1/3") << "the local count plus one";
    EXPECT_FALSE(page->callMenuItem()->isEnabled());
    ASSERT_NE(page->showCallingLayer(), nullptr);

    // Until the count shows (0.5 + 1.0 + 0.1 + 0.15 + 0.15 s), taps do nothing.
    advance(1.0);
    tap(centre());
    EXPECT_NE(page->showCallingLayer(), nullptr);
    EXPECT_FALSE(page->canCalling());
    // 1.0 + 0.65 = 1.65 s: past the first three steps (1.6 s), after which the card is visible,
    // and short of the 1.9 s at which the soul count appears.
    advance(0.65);
    EXPECT_TRUE(page->getCardIcon()->isVisible()) << "the called card grows in";
    EXPECT_EQ(nodeWithText("魂魄X3"), nullptr);
    // 2.15 s in all, past the 1.9 s, so the next tap is the first one that counts.
    advance(0.5);
    EXPECT_TRUE(page->canCalling());
    EXPECT_NE(nodeWithText("魂魄X3"), nullptr);
    tap(centre());
    EXPECT_EQ(page->showCallingLayer(), nullptr);
    EXPECT_FALSE(page->getCardIcon()->isVisible());
    EXPECT_FALSE(page->selectCallingCard()) << "the next call needs a new choice";
    EXPECT_TRUE(page->callMenuItem()->isEnabled());
    page->callButtonClick(nullptr);
    EXPECT_EQ(MiniRoleCard::sharedMiniRoleCard()->parent(), root_.get()) << "the button opens the picker again";
}

TEST_P(CallingPageTest, WithoutACakeTheMaidSellsOneAndTheNextTapCalls) {
    CallingLayer* page = open();
    choose();
    callAndDismiss();
    choose();
    // One call is made and there are no cakes, so the press ends at the maid. The single request
    // found below is the one from callAndDismiss().
    page->callButtonClick(nullptr);
    ASSERT_TRUE(settle());
    TipMaid* maid = TipMaid::sharedTipMaid();
    EXPECT_TRUE(maid->running());
    EXPECT_EQ(maid->maidSay(), TipMaid::kBuyCakeSay);
    EXPECT_EQ(requestsOf(CallingLayer::kCallPath).size(), 1u) << "nothing sent";

    maid->buy(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(cakes(), "x1");
    EXPECT_TRUE(callingSameColour(cakeColour(), CallingLayer::kGreen));
    EXPECT_FALSE(maid->running());
    // The card chosen before the prompt is still held after the purchase, so this press calls at
    // once without another trip to the picker.
    page->callButtonClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(CallingLayer::kCallPath).size(), 2u);
    EXPECT_EQ(cakes(), "x0") << "the server's cakes left";
    advance(2.2);
    EXPECT_NE(nodeWithText("魂魄X5"), nullptr);
    EXPECT_EQ(page->callCountLabel()->string(), "招魂次数: 2/3");
}

TEST_P(CallingPageTest, UsedUpCallsOnlySaySoAndANegativeCakeCountShowsNought) {
    // The merged fields replace those of the info reply: 3 of 3 calls made, yet 2 cakes in hand.
    // Cakes do not buy a call beyond the daily limit, so the button is off.
    ASSERT_TRUE(server().control({{"path", CallingLayer::kInfoPath}, {"mode", "ok"},
                                  {"merge", {{"f_count", "3"}, {"f_cake_count", "2"}}}}));
    CallingLayer* page = open();
    EXPECT_TRUE(page->iscalled());
    EXPECT_FALSE(page->callMenuItem()->isEnabled());
    EXPECT_EQ(cakes(), "x2");
    page->miniCardClick(page->callingCardIcon());
    EXPECT_EQ(MiniRoleCard::sharedMiniRoleCard()->parent(), nullptr) << "no picker";
    const auto toasts = recorder_.recordsOf(Kind::Toast);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, CallingLayer::kUsedUpText);
    // open() below replaces page_, and TearDown removes only the page it finds there; without this
    // line the used-up page would stay on the root.
    page_->removeFromParentAndCleanup(true);

    ASSERT_TRUE(server().control({{"path", CallingLayer::kCallPath}, {"mode", "ok"}, {"merge", {{"f_cake_count", "-1"}}}}));
    page = open();
    choose();
    page->callButtonClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(cakes(), "x0");
    EXPECT_TRUE(callingSameColour(cakeColour(), CallingLayer::kRed));
}

TEST_P(CallingPageTest, AFailedOrRefusedCallKeepsTheCardAndTheButtonForAnotherTry) {
    CallingLayer* page = open();
    choose();
    const struct {
        const char* mode;
        const char* alert;
    } cases[] = {{"drop", "网络错误，请稍后重试"}, {"error", "召魂失败"}};
    for (const auto& c : cases) {
        // The reply is held back so that the busy flag can be seen between the press and the
        // answer.
        holdReplies({{"path", CallingLayer::kCallPath}, {"mode", c.mode}, {"m", "召魂失败"}});
        page->callButtonClick(nullptr);
        EXPECT_TRUE(page->calling()) << c.mode;
        // A second press while the first call is under way. It must send nothing: four presses in
        // the two rounds give the two requests counted after the loop.
        page->callButtonClick(nullptr);
        ASSERT_TRUE(settle());
        EXPECT_FALSE(page->calling()) << c.mode;
        EXPECT_TRUE(page->selectCallingCard()) << c.mode;
        EXPECT_TRUE(page->callMenuItem()->isEnabled()) << c.mode;
        EXPECT_EQ(page->showCallingLayer(), nullptr) << c.mode;
        EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, c.alert) << c.mode;
    }
    EXPECT_EQ(requestsOf(CallingLayer::kCallPath).size(), 2u) << "one each, nothing twice";
    // The local count rises only with a successful reply. At 0/3 the page still takes the next
    // call for the free one and sends it without the maid's prompt, so the lack of a cake comes
    // back as the server's alert.
    EXPECT_EQ(page->callCountLabel()->string(), "招魂次数: 0/3");
    // The server had counted the dropped call: the next one wants a cake, and is refused again.
    page->callButtonClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, "铜锣烧不足");
    EXPECT_FALSE(page->calling());
    EXPECT_TRUE(page->callMenuItem()->isEnabled());
}

// A type of its own lets the pictures run on both screens while the cases above run on one; gtest
// instantiates parameters per suite.
class CallingShotTest : public CallingPageTest {};

TEST_P(CallingShotTest, ThePageAndTheRevealAsAPlayerSeesThem) {
    CallingLayer* page = open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("BtnCallingOff"), {200, 120, 40});
    saveShot("calling");
    choose();
    stepFrames(1);
    saveShot("calling-chosen");
    page->callButtonClick(nullptr);
    ASSERT_TRUE(settle());
    advance(1.0);
    saveShot("calling-reveal-midway");
    // 1.0 + 1.2 = 2.2 s, past the end of the reveal, so the last picture includes the soul count.
    advance(1.2);
    ASSERT_TRUE(page->canCalling());
    saveShot("calling-reveal-end");
}

INSTANTIATE_TEST_SUITE_P(Profiles, CallingShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
