/*
 * Exercises a battle card: how it is built from a database record, how it answers touches, and how
 * it dies, revives, tints and registers for touches. Small layers stand in for the battle screen,
 * and each implements a different set of the card's receiver interfaces, because what the card
 * reports, and whether it moves at all, depends on what its parent layer can answer. The fixture
 * puts a card on a layer of the running scene; touches are then fed in by hand with a frame
 * stepped after each phase, and the resulting call-backs are compared, in order, with an expected
 * trace.
 */
#include "game/battle/FightCard.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/touch/ZTTouchHandler.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/json/JsonValue.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using Trace = std::vector<std::string>;

// A layer that writes the card call-backs it answers into a trace that outlives it.
class TapLayer : public ZTLayer,
                 public FightCardClickReceiver,
                 public FightCardClickEndReceiver,
                 public FightCardReviveReceiver {
    ZT_CLASS(TapLayer)

public:
    void fightCardClick(FightCard* /*card*/) override {
        // The entry is written before onClick runs, so "click" is on record even when the callback
        // lets go of this very layer.
        trace->push_back("click");
        if (onClick) onClick();
    }
    void fightCardClickEnd(FightCard* /*card*/) override { trace->push_back("end"); }
    void fightCardRevive(FightCard* /*card*/) override { trace->push_back("revive"); }

    // A case may put its own Trace here to read it after the layer is destroyed. It must not be
    // null, since the call-backs write through it unchecked.
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
    std::function<void()> onClick;

protected:
    ~TapLayer() override = default;
};

// The same, and it follows drags.
class DragLayer : public TapLayer, public FightCardClickMoveReceiver {
    ZT_CLASS(DragLayer)

public:
    void fightCardClickMove(FightCard* /*card*/) override { trace->push_back("move"); }

protected:
    ~DragLayer() override = default;
};

// A layer that hears only the end of a drag.
class EndLayer : public ZTLayer, public FightCardClickEndReceiver {
    ZT_CLASS(EndLayer)

public:
    void fightCardClickEnd(FightCard* /*card*/) override { ++ends; }
    int ends = 0;

protected:
    ~EndLayer() override = default;
};

// A layer that hears only taps on a dead card.
class ReviveLayer : public ZTLayer, public FightCardReviveReceiver {
    ZT_CLASS(ReviveLayer)

public:
    void fightCardRevive(FightCard* /*card*/) override { ++revives; }
    int revives = 0;

protected:
    ~ReviveLayer() override = default;
};

// Compares each axis by itself, limits included, not the straight distance: with the default
// tolerance a point 0.008 off on both axes passes although it lies about 0.0113 away.
bool near(CGPoint a, CGPoint b, float tolerance = 0.01f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// The default layer is a DragLayer, which answers all four call-backs. Cases that need a layer
// with fewer of them leave the card on this one and only redirect its reports with setParentLayer.
class FightCardTest : public ScreenTest {
protected:
    // The content host serves the built placeholder art.
    FightCardTest() { options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"}; }

    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // for here before the scene is used.
        if (HasFatalFailure()) return;
        layer_ = DragLayer::node();
        scene_->addChild(layer_.get());
    }
    void TearDown() override {
        // The speed lives in the shared KWUC, not in the fixture, and the death case ends with it
        // at 0.4; the next case must start from 1.0 again.
        KWUC::sharedKWUC()->setGameSpeed(1.0f);
        layer_ = nullptr;
        ScreenTest::TearDown();
    }

    // The fixture database's first card, at the screen's centre on the layer,
    // reporting to it.
    FightCard* addCard(FightCard* card = nullptr) {
        if (!card) card = FightCard::loadCardWithID("1");
        card->setPosition(kCentre);
        // The layer a card reports to is set apart from the node it hangs on. Both are layer_
        // here, but changing one later leaves the other as it is.
        card->setParentLayer(layer_.get());
        layer_->addChild(card);
        return card;
    }
    // A GL point at a fraction of the card background's box (0..1 inside).
    static CGPoint onBg(FightCard* card, float fx, float fy) {
        // The fractions are taken in the background's own space and then converted, so the point
        // follows the card's position. (0, 0) and (1, 1) are opposite corners, and values outside
        // 0..1 give points beyond the box.
        const CGSize size = card->cardBg()->contentSize();
        return card->cardBg()->convertToWorldSpace(CGPointMake(size.width * fx, size.height * fy));
    }
    void drag(CGPoint from, CGPoint to) {
        began(1, from);
        stepFrames(1);
        // Points closer than the tolerance send no move at all, so such a drag is a plain tap:
        // begin, then end.
        if (!near(from, to)) {
            moved(1, to);
            stepFrames(1);
        }
        ended(1, to);
        stepFrames(1);
    }
    bool registered(FightCard* card) const { return director_->touchDispatcher()->findHandler(card) != nullptr; }
    Trace& trace() { return *layer_->trace; }

    static constexpr CGPoint kCentre{160, 240};
    Ref<DragLayer> layer_;
};

TEST_F(FightCardTest, BuildsItsChildrenFromTheRecordOrFromTheDefaultArt) {
    // Each card comes from a function so that it is made when its turn in the loop comes, not
    // while the table is being filled.
    struct Case {
        const char* what;
        std::function<FightCard*()> make;
        const char *frame, *bg, *job, *art;
    };
    // The last two records show that the battle art decides for the whole card. One names
    // MCardFrame3 and the other SJob_02, yet with f_fcard_img missing or empty those values are
    // ignored and every part takes its default.
    const Case cases[] = {
        {"card 1 by id", [] { return FightCard::loadCardWithID("1"); }, "MCardFrame3", "MCardBG1", "SJob_01",
         "card/f_1-hd.png"},
        {"no battle art", [] { return FightCard::loadCardWithDict({{"f_mcard_frame", "MCardFrame3"}}); },
         "MCardFrame1", "MCardBG1", "MCardJob14_1", "card/f_card_0-hd.png"},
        {"empty battle art", [] { return FightCard::loadCardWithDict({{"f_fcard_img", ""}, {"f_job_img", "SJob_02"}}); },
         "MCardFrame1", "MCardBG1", "MCardJob14_1", "card/f_card_0-hd.png"},
    };
    for (const Case& c : cases) {
        FightCard* card = addCard(c.make());
        EXPECT_TRUE(shows(card->cardFrame(), c.frame)) << c.what;
        EXPECT_TRUE(shows(card->cardBg(), c.bg)) << c.what;
        EXPECT_TRUE(shows(card->cardJob(), c.job)) << c.what;
        // The art is fetched by its path.
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(platform::cachesFolder() / c.art); })) << c.what;
        card->removeFromParentAndCleanup(true);
    }

    // The layout, on a card whose background gives its size.
    FightCard* card = addCard();
    const CGSize size = card->contentSize();
    // Checked first because the expected positions below derive from this size; with a zero size
    // the offsets from the edges would prove nothing.
    EXPECT_TRUE(size.width > 0 && size.height > 0);
    EXPECT_EQ(size.width, card->cardBg()->contentSize().width);
    EXPECT_EQ(size.height, card->cardBg()->contentSize().height);
    struct Child {
        ZTNode* node;
        const char* frame;  // null: not a frame of the sheet
        int z;
        CGPoint position;
        bool visible;
    };
    // Child positions count from the card's centre. A background of 100 by 140, for example, would
    // put the job badge at (-50 + 31, -70 + 20) = (-19, -50), the buff icon at (-50, 70) and both
    // HP bars at (0, -80).
    const float w = size.width, h = size.height;
    const Child children[] = {
        {card->cardBgMask(), "MCardBGMask", 0, {0, -2.5f}, false},
        {card->cardBg(), nullptr, 1, {0, 0}, true},
        {card->cardFrame(), nullptr, 2, {0, 0}, true},
        {card->cardSprite(), nullptr, 3, {-1.7f, 1.0f}, true},
        {card->cardJob(), nullptr, 4, {-w / 2 + 31, -h / 2 + 20}, true},
        {card->cardBack(), "MCardBack0", 5, {0, 0}, false},
        {card->buffSprite(), nullptr, 6, {-w / 2, h / 2}, false},
        {card->effectSprite(), nullptr, 7, {0, 0}, true},
        {card->HPBG(), "MCardEmptyHP", 8, {0, -h / 2 - 10}, false},
        {card->HPProgress(), nullptr, 9, {0, -h / 2 - 10}, false},
    };
    for (const Child& c : children) {
        ASSERT_NE(c.node, nullptr);
        EXPECT_EQ(c.node->parent(), card);
        EXPECT_EQ(c.node->zOrder(), c.z);
        EXPECT_TRUE(near(c.node->position(), c.position)) << "z " << c.z;
        EXPECT_EQ(c.node->isVisible(), c.visible) << "z " << c.z;
        // The frame name also guards the cast: only rows whose node is a ZTSprite may carry one.
        // The HP progress is a timer, so its row has null and its inner sprite is checked after
        // the loop.
        if (c.frame) {
            EXPECT_TRUE(shows(static_cast<ZTSprite*>(c.node), c.frame)) << c.frame;
        }
    }
    EXPECT_FLOAT_EQ(card->buffSprite()->scale(), 1.3f);
    EXPECT_FLOAT_EQ(card->HPProgress()->percentage(), 100.0f);
    EXPECT_TRUE(shows(card->HPProgress()->sprite(), "MCardFullHP"));
    // The death marker is not among the ten standing children; it exists only between die() and
    // revive().
    EXPECT_EQ(card->dieSprite(), nullptr);

    // Face down: the back covers the card and the art hides; face up again.
    card->setIsFlip(true);
    EXPECT_TRUE(card->isFlip());
    EXPECT_TRUE(card->cardBack()->isVisible());
    EXPECT_FALSE(card->cardSprite()->isVisible());
    // These parts stay switched on while face down. The back has z 5 and is drawn over them, as
    // they sit at z 1, 2 and 4.
    EXPECT_TRUE(card->cardFrame()->isVisible() && card->cardBg()->isVisible() && card->cardJob()->isVisible());
    card->setIsFlip(false);
    EXPECT_FALSE(card->cardBack()->isVisible());
    EXPECT_TRUE(card->cardSprite()->isVisible());
}

TEST_F(FightCardTest, EveryCardOfTheGameDatabaseFindsItsFramesInTheCardSheet) {
    addCard();  // loads the sheet
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"MCardFrame1", "MCardBG1", "MCardJob14_1", "MCardBack0", "MCardBGMask", "MCardEmptyHP",
                             "MCardFullHP", "CardDie"}) {
        EXPECT_TRUE(frames->checkSpriteFrameByName(name)) << name;
    }
    const nlohmann::json rows = SqlMan::sharedSqlMan()->myDBGetMoreRowsBySQL("SELECT f_id FROM t_card");
    ASSERT_TRUE(rows.is_array());
    // Without this an empty table would let the loop below pass with nothing checked.
    ASSERT_FALSE(rows.empty());
    for (const nlohmann::json& row : rows) {
        const nlohmann::json card = SqlMan::sharedSqlMan()->getRoleCardDataByID(ztJsonInt(ztJsonMember(row, "f_id")));
        for (const char* key : {"f_mcard_frame", "f_mcard_bg", "f_job_img"}) {
            const std::string frame = ztJsonString(ztJsonMember(card, key));
            EXPECT_TRUE(frames->checkSpriteFrameByName(frame)) << "card " << row << ": " << key << " " << frame;
        }
    }
}

TEST_F(FightCardTest, ACardThatMayNotMoveTakesEveryTouchAndSaysNothing) {
    TouchCounter* behind = TouchCounter::node();
    // Lies below the fixture's layer and counts the touches that get past the card, which shows
    // whether the card swallowed them.
    scene_->addChild(behind, -1);
    FightCard* card = addCard();
    card->setCanMove(false);
    // A value that is neither the 0 a card starts with nor the 99 of a held card, so a touch that
    // raised or reset the order would show.
    card->setZOrder(3);
    // The last two points lie near opposite corners of the screen, well away from the card: one
    // that may not move blocks touches everywhere, not just over its background.
    for (const CGPoint at : {onBg(card, 0.5f, 0.5f), CGPointMake(10, 10), CGPointMake(310, 470)}) {
        drag(at, CGPointMake(at.x + 30, at.y + 30));
        EXPECT_EQ(behind->touches, 0) << "taken at " << at.x << ", " << at.y;
        EXPECT_TRUE(trace().empty());
        EXPECT_EQ(card->zOrder(), 3);
        EXPECT_TRUE(near(card->position(), kCentre));
    }
}

TEST_F(FightCardTest, ATouchJustOutsideTheBackgroundIsLeftToOthers) {
    TouchCounter* behind = TouchCounter::node();
    scene_->addChild(behind, -1);
    FightCard* card = addCard();
    const CGPoint low = onBg(card, 0, 0), high = onBg(card, 1, 1), mid = onBg(card, 0.5f, 0.5f);
    struct Case {
        CGPoint at;
        bool claimed;
    };
    // Half a point outside each of the four sides must miss, and a quarter of a point inside two
    // opposite corners must hit. This ties the touch area to the background's box with no margin
    // around it.
    const Case cases[] = {
        {{low.x - 0.5f, mid.y}, false}, {{high.x + 0.5f, mid.y}, false}, {{mid.x, low.y - 0.5f}, false},
        {{mid.x, high.y + 0.5f}, false}, {{low.x + 0.25f, low.y + 0.25f}, true}, {{high.x - 0.25f, high.y - 0.25f}, true},
    };
    for (const Case& c : cases) {
        trace().clear();
        // The counter adds up over the cases, so it starts from zero each time; a missed tap must
        // then reach the layer behind exactly once.
        behind->touches = 0;
        tap(c.at);
        EXPECT_EQ(trace(), c.claimed ? (Trace{"click", "end"}) : Trace{}) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(behind->touches, c.claimed ? 0 : 1) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(FightCardTest, TheEndOfATouchDependsOnLifeAndOnHowFarTheCardWasDragged) {
    struct Case {
        const char* what;
        bool dead;
        float dx;  // the drag, to the right (0: a tap)
        Trace calls;
    };
    // For a dead card the distance decides. Below 4 the release asks for a revival, so 3.9 gives
    // click, move, revive, end; from 4 up it is an ordinary drag and gives no revive. A dead tap
    // gets the revive without an end. A live card reports its end at any distance.
    const Case cases[] = {
        {"live tap", false, 0, {"click", "end"}},
        {"live drag", false, 30, {"click", "move", "end"}},
        {"live short drag", false, 2, {"click", "move", "end"}},
        {"dead tap", true, 0, {"click", "revive"}},
        {"dead drag of 4", true, 4, {"click", "move", "end"}},
        {"dead drag of 3.9", true, 3.9f, {"click", "move", "revive", "end"}},
    };
    for (const Case& c : cases) {
        FightCard* card = addCard();
        if (c.dead) card->die();
        trace().clear();
        const CGPoint from = onBg(card, 0.5f, 0.5f);
        // The phases are sent one by one instead of through drag(), because the raised z order can
        // only be seen while the finger is still down.
        began(1, from);
        stepFrames(1);
        EXPECT_EQ(card->zOrder(), 99) << c.what << ": held over its neighbours";
        if (c.dx != 0) {
            moved(1, CGPointMake(from.x + c.dx, from.y));
            stepFrames(1);
        }
        ended(1, CGPointMake(from.x + c.dx, from.y));
        stepFrames(1);
        EXPECT_EQ(trace(), c.calls) << c.what;
        EXPECT_EQ(card->zOrder(), 0) << c.what;
        // The grabbed point stays under the finger.
        EXPECT_TRUE(near(card->position(), CGPointMake(kCentre.x + c.dx, kCentre.y), 0.05f)) << c.what;
        card->removeFromParentAndCleanup(true);
    }

    // A layer that answers no revive hears nothing of a short drag of a dead
    // card, not even its end; a long one it hears.
    Ref<EndLayer> endOnly = EndLayer::node();
    FightCard* card = addCard();
    card->setParentLayer(endOnly.get());
    card->die();
    const CGPoint from = onBg(card, 0.5f, 0.5f);
    drag(from, CGPointMake(from.x + 3, from.y));
    EXPECT_EQ(endOnly->ends, 0);
    // The same starting point still hits the card, because EndLayer does not follow drags and so
    // the first one left the card where it was.
    drag(from, CGPointMake(from.x + 5, from.y));
    EXPECT_EQ(endOnly->ends, 1);

    // One that answers the revive but not the end gets the revive alone.
    Ref<ReviveLayer> reviveOnly = ReviveLayer::node();
    card->setParentLayer(reviveOnly.get());
    // The card is still dead from above, and 3 is under the limit of 4, so the release counts as a
    // request to revive.
    drag(from, CGPointMake(from.x + 3, from.y));
    EXPECT_EQ(reviveOnly->revives, 1);
}

TEST_F(FightCardTest, ADragOnALayerThatDoesNotFollowItLeavesTheCardInPlace) {
    Ref<TapLayer> tapOnly = TapLayer::node();
    FightCard* card = addCard();
    // TapLayer lacks the move receiver. That alone keeps the card from following the finger and
    // leaves "move" out of the trace, while click and end still arrive.
    card->setParentLayer(tapOnly.get());
    drag(onBg(card, 0.5f, 0.5f), CGPointMake(40, 60));
    EXPECT_TRUE(near(card->position(), kCentre));
    EXPECT_EQ(*tapOnly->trace, (Trace{"click", "end"}));

    // Without any layer a drag says nothing and the card stays.
    card->setParentLayer(nullptr);
    drag(onBg(card, 0.5f, 0.5f), CGPointMake(40, 60));
    EXPECT_TRUE(near(card->position(), kCentre));
    // Still the two entries of the first drag: the layer set before must not be remembered once
    // the parent layer is null.
    EXPECT_EQ(tapOnly->trace->size(), 2u);
}

TEST_F(FightCardTest, ALayerThatIsGoneIsNeverCalled) {
    FightCard* card = addCard();
    auto trace = std::make_shared<Trace>();
    ZTWeak<DragLayer> weak;
    {
        Ref<DragLayer> gone = DragLayer::node();
        // The trace is owned by the test as well, so it can still be read once the layer is
        // destroyed.
        gone->trace = trace;
        card->setParentLayer(gone.get());
        weak = gone.get();
    }
    stepFrames(1);  // the end of the event lets it go
    // Proves that the card holds no owning reference to its parent layer. If it did, the steps
    // below would run against a living layer.
    ASSERT_TRUE(weak.expired());
    // A live drag followed by a tap on the dead card goes through the click, move, end and revive
    // reports, each of which has to notice that the layer is gone.
    drag(onBg(card, 0.5f, 0.5f), CGPointMake(40, 60));
    card->die();
    tap(onBg(card, 0.5f, 0.5f));
    EXPECT_TRUE(trace->empty());
    EXPECT_TRUE(near(card->position(), kCentre));

    // A layer that goes while it hears the touch begin hears nothing after.
    card->revive();
    // The card is alive again, so a layer that stayed would get click, move and end from the
    // coming drag.
    trace->clear();
    Ref<DragLayer> leaving = DragLayer::node();
    leaving->trace = trace;
    // Captured by reference, so the callback clears the test's own Ref in the middle of the click.
    // The card has to check the layer anew at each later phase instead of relying on what it found
    // at the start.
    leaving->onClick = [&leaving] { leaving = nullptr; };
    card->setParentLayer(leaving.get());
    drag(onBg(card, 0.5f, 0.5f), CGPointMake(40, 60));
    EXPECT_EQ(*trace, (Trace{"click"}));
}

TEST_F(FightCardTest, DeathShowsOnePulsingMarkerAndRevivalLeavesTheBarsHidden) {
    auto markers = [](FightCard* card) {
        int count = 0;
        // Counts among the children instead of asking dieSprite(), which could name only one
        // marker and would hide a second one left on the card.
        for (ZTObject* child : *card->children()) count += shows(dynamic_cast<ZTSprite*>(child), "CardDie") ? 1 : 0;
        return count;
    };
    for (const float speed : {1.0f, 0.4f}) {
        KWUC::sharedKWUC()->setGameSpeed(speed);
        FightCard* card = addCard();
        // Shown on purpose, as a new card has them hidden. Otherwise neither die() hiding them nor
        // revive() leaving them hidden would be tested. The casts give the list one element type.
        for (ZTNode* bar : {static_cast<ZTNode*>(card->HPBG()), static_cast<ZTNode*>(card->HPProgress()),
                            static_cast<ZTNode*>(card->buffSprite())}) {
            bar->setVisible(true);
        }
        card->die();
        // The second call must change nothing: a repeated death may not add another marker.
        card->die();
        EXPECT_EQ(markers(card), 1) << speed;
        EXPECT_TRUE(card->isDie());
        for (ZTNode* part : {static_cast<ZTNode*>(card->cardSprite()), static_cast<ZTNode*>(card->cardFrame()),
                             static_cast<ZTNode*>(card->cardBg()), static_cast<ZTNode*>(card->cardBgMask()),
                             static_cast<ZTNode*>(card->cardJob()), static_cast<ZTNode*>(card->HPBG()),
                             static_cast<ZTNode*>(card->HPProgress()), static_cast<ZTNode*>(card->buffSprite())}) {
            EXPECT_FALSE(part->isVisible()) << "z " << part->zOrder();
        }
        // Up and dim after 0.7 s × speed, down and bright again after as long once more.
        // (Within a frame of each turn.)
        ZTSprite* marker = card->dieSprite();
        EXPECT_TRUE(near(marker->position(), CGPointMake(0, -7)));
        // Each half of the pulse lasts 0.7 s at speed 1.0 but 0.28 s at 0.4, so a smaller setting
        // makes it quicker. The limits are loose because frames need not fall exactly on the
        // turning point.
        advance(0.7 * speed);
        EXPECT_GT(marker->position().y, 5.0f) << speed;
        EXPECT_LT(marker->opacity(), 110) << speed;
        advance(0.7 * speed);
        EXPECT_LT(marker->position().y, -5.0f) << speed;
        EXPECT_GT(marker->opacity(), 225) << speed;

        card->revive();
        EXPECT_EQ(markers(card), 0);
        EXPECT_EQ(card->dieSprite(), nullptr);
        EXPECT_FALSE(card->isDie());
        // The background mask is in this list although a new card has it hidden, so a revived card
        // does not look the same as a freshly built one in that respect.
        for (ZTNode* part : {static_cast<ZTNode*>(card->cardSprite()), static_cast<ZTNode*>(card->cardFrame()),
                             static_cast<ZTNode*>(card->cardBg()), static_cast<ZTNode*>(card->cardBgMask()),
                             static_cast<ZTNode*>(card->cardJob())}) {
            EXPECT_TRUE(part->isVisible()) << "z " << part->zOrder();
        }
        EXPECT_FALSE(card->HPBG()->isVisible());
        EXPECT_FALSE(card->HPProgress()->isVisible());
        EXPECT_FALSE(card->buffSprite()->isVisible());
        card->removeFromParentAndCleanup(true);
    }
}

TEST_F(FightCardTest, TintsAndFadesRunOnTheCardReachEveryChild) {
    FightCard* card = addCard();
    auto expectChildren = [card](ztColor3B colour, std::uint8_t opacity, const char* what) {
        for (ZTObject* child : *card->children()) {
            ZTRGBAProtocol* rgba = dynamic_cast<ZTRGBAProtocol*>(child);
            // The art child is a FileMan, whose colour and opacity are read from the sprite inside
            // it.
            if (auto* art = dynamic_cast<FileMan*>(child)) rgba = art->sprite();
            // Stops at the first child without colour support, before it is dereferenced. The
            // assertion leaves only this lambda, so the case itself goes on.
            ASSERT_NE(rgba, nullptr) << what << ": a child that takes no colour";
            const ztColor3B c = rgba->color();
            EXPECT_TRUE(c.r == colour.r && c.g == colour.g && c.b == colour.b)
                << what << ": z " << static_cast<ZTNode*>(child)->zOrder() << " " << int(c.r) << "," << int(c.g)
                << "," << int(c.b);
            EXPECT_EQ(rgba->opacity(), opacity) << what << ": z " << static_cast<ZTNode*>(child)->zOrder();
        }
    };
    // Both actions run side by side for 0.1 s on the card alone; stepping 0.2 s leaves room for
    // them to finish before the children are compared.
    card->runAction(ZTSpawn::actionOne(ZTTintTo::actionWithDuration(0.1f, 255, 0, 0),
                                       ZTFadeTo::actionWithDuration(0.1f, 100)));
    advance(0.2);
    EXPECT_TRUE(card->color().r == 255 && card->color().g == 0 && card->color().b == 0);
    expectChildren({255, 0, 0}, 100, "tint and fade");

    // The way back matters too: children must follow to white as well as to red, and must still
    // report that colour at opacity 0.
    card->runAction(ZTSpawn::actionOne(ZTTintTo::actionWithDuration(0.1f, 255, 255, 255),
                                       ZTFadeOut::actionWithDuration(0.1f)));
    advance(0.2);
    EXPECT_EQ(card->opacity(), 0);
    expectChildren({255, 255, 255}, 0, "back to white, faded out");
}

TEST_F(FightCardTest, ACardListensFirstAmongEqualsOnStageUnlessItsDispatchIsOffForGood) {
    FightCard* card = addCard();
    // The cast gives null for a handler of another kind, so the assertion after it checks both
    // that the card is registered and that it is a targeted handler.
    auto* handler = dynamic_cast<ZTTargetedTouchHandler*>(director_->touchDispatcher()->findHandler(card));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), 0);
    EXPECT_TRUE(handler->swallowsTouches());

    // Removing the card drops the layer's hold on it; this reference keeps it alive until it is
    // added again.
    Ref<FightCard> kept(card);
    card->removeFromParentAndCleanup(false);
    // Registration follows the stage: leaving it takes the handler away, and coming back brings it
    // in again without any further call.
    EXPECT_FALSE(registered(card));
    layer_->addChild(card);
    EXPECT_TRUE(registered(card));

    card->setDisableDispatcher();
    // Switching the dispatch off works at once, while the card is still on the layer.
    EXPECT_FALSE(registered(card));
    card->removeFromParentAndCleanup(false);
    layer_->addChild(card);
    // Coming back on stage would normally register the card, as it did above, but the switch
    // outlasts the removal.
    EXPECT_FALSE(registered(card));
    trace().clear();
    tap(onBg(card, 0.5f, 0.5f));
    EXPECT_TRUE(trace().empty());
}

}  // namespace
