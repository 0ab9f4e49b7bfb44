// The book reveal: its timings (the book light at 0.68 s, the cards at
// 0.78 s, the close button at 2.78 s, 3.78 s for ten cards, no close before),
// the music paused from the start until the close button, the ten cards in
// rows of five, the one card of the other draws, an empty list, touches
// swallowed below it, the dialog leaving with its layer (the music given
// back), the dry run, and screenshots of the reveal on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "game/adventure/LotteryBook.h"
#include "game/cards/MiddleCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using json = nlohmann::json;

// Plays the shared LotteryBook on a page layer of its own and reads back its cards, lights, book
// sprite and close menu while a virtual clock advances. The book is one object for the whole run,
// so the fixture puts it back to a closed state after each test and gives every test a new page.
// Control runs from show, through frames of 0.1 s, to canStopAct turning true, after which a tap
// on the close button detaches the book. Times are measured from the call of show and compared
// with the book's own constants. Preload and the loss of the page are the two other ways in which
// the book leaves its parent.
class LotteryBookTest : public ScreenTest {
protected:
    // Set in the constructor because gtest builds the fixture before it calls SetUp, and SetUp
    // already needs root_.
    LotteryBookTest() { options_.rootLayer = true; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built screen.
        if (HasFatalFailure()) return;
        // With frames of 0.1 s an event is seen up to one frame late: 0.68 s may show at 0.7 or
        // 0.8 s. The tolerance of 0.15 used below covers that.
        director_->setAnimationInterval(0.1);
        for (const char* sheet : {"MCardFrameSprite_Sheet.plist", "List_Sheet.plist", "Common_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        // The book hangs on this layer and not on root_, so a test can remove the page under it
        // while the stage stays.
        page_ = ZTLayer::node();
        root_->addChild(page_.get());
    }
    void TearDown() override {
        LotteryBook* book = LotteryBook::sharedLotteryBook();
        // Some tests end with the book still up, and a failed assertion can leave it up too. close
        // does nothing before the button is due, so the longest sequence, 3.78 s, is run out
        // first.
        if (book->parent()) {
            advance(LotteryBook::kTenCloseTime);
            book->close(nullptr);
        }
        // Null when SetUp returned early.
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        SoundController::sharedSoundController()->stopBGM();
        ScreenTest::TearDown();
    }
    // Cards of the game database by their system ids.
    static json cards(int count) {
        // The ids repeat after twelve, so cards(12) uses each once and cards(3) gives 201, 101,
        // 303. Card 201 comes first, which the one-card draws rely on.
        static const char* ids[] = {"201", "101", "303", "202", "203", "102", "304", "302", "204", "103", "301", "310"};
        json list = json::array();
        for (int i = 0; i < count; ++i) list.push_back({{"f_id", ids[i % 12]}});
        return list;
    }
    static bool musicPlays() { return RVSimpleAudio::sharedEngine()->isBackgroundMusicPlaying(); }
    void playMusic() {
        KWUC::sharedKWUC()->setCloseMusic(0);
        SoundController::sharedSoundController()->playBackGroundMusic(true);
        stepFrames(1);
    }
    // Taps the close button as a player does.
    void tapClose() {
        LotteryBook* book = LotteryBook::sharedLotteryBook();
        // In a helper this ends only tapClose, not the test that called it.
        ASSERT_NE(book->closeMenu(), nullptr);
        // The menu's first child is the button. The tap goes in as a touch on the screen, so
        // unlike a direct close(nullptr) it also depends on the menu accepting touches.
        tap(centreOf(static_cast<ZTNode*>(book->closeMenu()->children()->objectAtIndex(0))));
        stepFrames(1);
    }

    // A test that removes the page must put a new layer here before it shows the book again.
    Ref<ZTLayer> page_;
};

}  // namespace

TEST_F(LotteryBookTest, TenCardsStandInRowsOfFiveAndTheDialogClosesOnlyAfterItsSequenceWithTheMusicBack) {
    writeGameDatabase("");
    playMusic();
    // If the music had not started, the later checks that it is paused would pass without proving
    // anything.
    ASSERT_TRUE(musicPlays());
    // Off beforehand, so that finding it on after the close can only be the book's doing.
    KWUC::sharedKWUC()->setAllowClickMenu(false);
    LotteryBook* book = LotteryBook::sharedLotteryBook();
    // Twelve cards, not ten: the list is not cut to the draw's name, and the last two need a third
    // row.
    book->show(page_.get(), cards(12), LotteryBook::kMoneyTen);
    const double shownAt = clock_.now();
    ASSERT_EQ(book->parent(), page_.get());
    ASSERT_EQ(book->itemList().size(), 12u);
    EXPECT_TRUE(book->itemOtherList().empty());
    const CGSize win = director_->winSize();
    // The point where all cards wait before they fly out. On a screen 568 high it is 284 - 48 =
    // 236.
    const float startY = win.height / 2 + LotteryBook::bookOffset(win.height);
    for (const Ref<MiddleCard>& card : book->itemList()) {
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(card->position(), CGPointMake(win.width / 2, startY));
    }
    stepFrames(1);
    EXPECT_FALSE(musicPlays()) << "paused as the book opens";
    EXPECT_TRUE(shows(book->book(), "LotteryBook01") || shows(book->book(), "LotteryBook02")) << "the golden book";

    // Times from the show, on the virtual clock.
    const auto when = [&](auto pred) {
        // A negative result means that the condition did not come within 5 s. The return value
        // counts from shownAt, not from the previous call, so the calls have to follow the order
        // of the events; one made too late would just report the present time.
        EXPECT_GE(secondsUntil(pred, 5.0), 0);
        return clock_.now() - shownAt;
    };
    const double light = when([&] { return book->bookLight()->isVisible(); });
    EXPECT_NEAR(light, LotteryBook::kBookLightTime, 0.15);
    const double cardsAt = when([&] { return book->bgLight()->isVisible(); });
    EXPECT_NEAR(cardsAt, LotteryBook::kCardsTime, 0.15);
    // Before 3.78 s the close button is neither shown nor heard, and the music stays paused.
    book->close(nullptr);
    tapClose();
    EXPECT_EQ(book->parent(), page_.get());
    EXPECT_FALSE(book->closeMenu()->isVisible());
    const double closeAt = when([&] {
        // Runs at every poll, so the music is checked through the whole wait and not just at its
        // end.
        EXPECT_TRUE(book->canStopAct() || !musicPlays());
        return book->canStopAct();
    });
    EXPECT_NEAR(closeAt, LotteryBook::kTenCloseTime, 0.15) << "from the chain's start, not its end";
    EXPECT_TRUE(musicPlays()) << "resumed with the close button";
    // With cards starting 0.3 s apart from 0.78 s, the twelfth starts at 0.78 + 11 * 0.3 = 4.08 s,
    // later than the close button at 3.78 s.
    advance(1.0);  // the last two cards, 0.3 s apart

    for (std::size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const MiddleCard* card = book->itemList()[k].get();
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->position(), LotteryBook::cardPlace(k, startY));
        EXPECT_FLOAT_EQ(card->scale(), 0.56f);
    }
    // Column k % 5 is 59 points wide, row k / 5 is 71 high, and the first card stands at (42, 114)
    // above the start height. Card 9 is column 4, row 1: x = 42 + 236 = 278, y = 114 - 71 = 43.
    EXPECT_EQ(LotteryBook::cardPlace(0, 0), CGPointMake(42, 114));
    EXPECT_EQ(LotteryBook::cardPlace(9, 0), CGPointMake(42 + 59 * 4, 43));
    EXPECT_EQ(LotteryBook::cardPlace(10, 0), CGPointMake(42, -28)) << "a third row 71 points lower";
    EXPECT_TRUE(book->closeMenu()->isVisible());
    EXPECT_FALSE(screenServices_.callsOf("checkTutorial").empty()) << "the tutorial hears of the end";

    // Drops the calls made during the reveal, so the count of one below belongs to the close
    // alone.
    screenServices_.clear();
    tapClose();
    EXPECT_EQ(book->parent(), nullptr);
    EXPECT_TRUE(!book->children() || book->children()->count() == 0);
    EXPECT_TRUE(book->itemList().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->allowClickMenu()) << "the bottom bar gets its taps back";
    EXPECT_EQ(screenServices_.callsOf("checkTutorial").size(), 1u);
}

TEST_F(LotteryBookTest, TheOtherDrawsShowOnlyTheirFirstCardOnTheirBook) {
    writeGameDatabase("");
    struct Case {
        int type;
        const char* book;
    };
    // Type 7 gets the same single card and golden book as kMoneyOnce, while kPveScore has a book
    // of its own.
    for (const Case& c : {Case{LotteryBook::kPveScore, "LotteryBadBook01"},
                          Case{LotteryBook::kMoneyOnce, "LotteryBook01"}, Case{7, "LotteryBook01"}}) {
        SCOPED_TRACE(c.type);
        LotteryBook* book = LotteryBook::sharedLotteryBook();
        book->show(page_.get(), cards(3), c.type);
        ASSERT_EQ(book->itemOtherList().size(), 1u);
        EXPECT_TRUE(book->itemList().empty());
        ASSERT_EQ(book->lotteryCardIcon(), book->itemOtherList()[0].get());
        EXPECT_EQ(ztJsonInt(ztJsonMember(*book->lotteryCardIcon()->thisCardDict(), "f_id")), 201) << "the first";
        stepFrames(1);
        EXPECT_TRUE(shows(book->book(), c.book));
        // Taken before the card moves at 0.78 s; the target is relative to it and so holds for any
        // screen height.
        const CGPoint start = book->lotteryCardIcon()->position();
        advance(LotteryBook::kCardsTime + 0.3);
        EXPECT_EQ(book->lotteryCardIcon()->position(), CGPointMake(start.x, start.y + 62));
        EXPECT_FLOAT_EQ(book->lotteryCardIcon()->scale(), 1.0f);
        const double more = secondsUntil([&] { return book->canStopAct(); }, 5.0);
        // The sum leaves out the frame stepped after show, and the wider tolerance of 0.25 leaves
        // room for it.
        EXPECT_NEAR(LotteryBook::kCardsTime + 0.3 + more, LotteryBook::kCloseTime, 0.25);
        tapClose();
        EXPECT_EQ(book->parent(), nullptr);
    }
}

TEST_F(LotteryBookTest, AnEmptyListShowsNoCardAndStillCloses) {
    for (int type : {LotteryBook::kPveScore, LotteryBook::kMoneyOnce, LotteryBook::kMoneyTen}) {
        SCOPED_TRACE(type);
        LotteryBook* book = LotteryBook::sharedLotteryBook();
        book->show(page_.get(), json::array(), type);
        EXPECT_TRUE(book->itemList().empty());
        EXPECT_TRUE(book->itemOtherList().empty());
        EXPECT_EQ(book->lotteryCardIcon(), nullptr);
        // 3.88 s is past the close time of every type, the shorter 2.78 s included.
        advance(LotteryBook::kTenCloseTime + 0.1);
        EXPECT_TRUE(book->canStopAct());
        EXPECT_TRUE(findAll<MiddleCard>(book).empty());
        tapClose();
        EXPECT_EQ(book->parent(), nullptr);
    }
    // A list that is no list at all reads as an empty one.
    LotteryBook::sharedLotteryBook()->show(page_.get(), json(), LotteryBook::kMoneyOnce);
    EXPECT_TRUE(LotteryBook::sharedLotteryBook()->itemOtherList().empty());
}

TEST_F(LotteryBookTest, NothingUnderTheDialogReactsAndItLeavesWithItsLayerGivingTheMusicBack) {
    writeGameDatabase("");
    playMusic();
    Ref<TouchCounter> under = ztMake<TouchCounter>(ZT_INIT(init));
    // Added before the book, so it lies beneath it and would count any touch the book let through.
    page_->addChild(under.get());
    LotteryBook* book = LotteryBook::sharedLotteryBook();
    book->show(page_.get(), cards(1), LotteryBook::kMoneyOnce);
    // Between the cards at 0.78 s and the close button at 2.78 s, so the music is still paused.
    advance(1.0);
    EXPECT_FALSE(musicPlays());
    tap(CGPointMake(40, 40));
    stepFrames(1);
    EXPECT_EQ(under->touches, 0) << "swallowed";
    EXPECT_EQ(book->parent(), page_.get()) << "a tap elsewhere never closes it";

    // The page leaves the stage (the game switched screens) mid-reveal.
    page_->removeFromParentAndCleanup(true);
    // No close took place here: losing the page alone has to detach the book, drop its cards and
    // resume the music.
    EXPECT_EQ(book->parent(), nullptr);
    EXPECT_TRUE(book->itemOtherList().empty());
    EXPECT_TRUE(musicPlays()) << "a reveal cut short gives the music back";
    page_ = ZTLayer::node();
    root_->addChild(page_.get());
    book->show(page_.get(), cards(1), LotteryBook::kMoneyOnce);
    EXPECT_EQ(book->parent(), page_.get()) << "shown again on the next page";
}

TEST_F(LotteryBookTest, TheDryRunLoadsTheArtAndLeavesNothingBehind) {
    LotteryBook* book = LotteryBook::sharedLotteryBook();
    book->preload(page_.get());
    EXPECT_EQ(book->parent(), page_.get());
    EXPECT_TRUE(book->isPreloading());
    EXPECT_TRUE(ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("LotteryBadBook01"));
    // The book is on the stage during the dry run, so a visible child would flash up before the
    // player.
    for (ZTObject* child : *book->children()) EXPECT_FALSE(static_cast<ZTNode*>(child)->isVisible());
    advance(0.2);
    EXPECT_EQ(book->parent(), nullptr);
    EXPECT_FALSE(book->isPreloading());
    EXPECT_TRUE(!book->children() || book->children()->count() == 0);

    // A reveal on show is left alone by a dry run.
    book->show(page_.get(), json::array(), LotteryBook::kMoneyOnce);
    // The dry run takes the book off its parent when done. Were it to start here, it would take
    // the running reveal away with it, hence the check after the same 0.2 s.
    book->preload(page_.get());
    EXPECT_FALSE(book->isPreloading());
    advance(0.2);
    EXPECT_EQ(book->parent(), page_.get());
}

class LotteryBookShotTest : public LotteryBookTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(LotteryBookShotTest, TheTenCardsAndTheCloseButtonAsAPlayerSeesThem) {
    writeGameDatabase("");
    LotteryBook* book = LotteryBook::sharedLotteryBook();
    book->show(page_.get(), cards(10), LotteryBook::kMoneyTen);
    // At 3.98 s the tenth card, started at 0.78 + 9 * 0.3 = 3.48 s, is out and the button is
    // shown.
    advance(LotteryBook::kTenCloseTime + 0.2);
    stepFrames(1);
    const CGSize win = director_->winSize();
    EXPECT_FLOAT_EQ(LotteryBook::bookOffset(win.height), win.height == 568 ? -48 : -37);
    saveShot("lottery-book-ten");
    // Accepted because the close time has passed; the same object is then shown again at once with
    // another type.
    book->close(nullptr);
    book->show(page_.get(), cards(1), LotteryBook::kPveScore);
    advance(LotteryBook::kCloseTime + 0.2);
    stepFrames(1);
    saveShot("lottery-book-one");
}

// Each value reaches profileKey through GetParam, so the test runs once for each phone.
INSTANTIATE_TEST_SUITE_P(Profiles, LotteryBookShotTest, ::testing::Values("iphone4", "iphone5"));
