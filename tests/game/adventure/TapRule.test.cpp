// The tap rule of the adventure's tappable cells: the trial group row, the
// reward rows of the salary exchange and of the tasks, and the hub's entry
// button. A touch that moves by any amount before it ends is no tap, even by
// a single point; a touch that stays put taps; a cancelled touch is no tap,
// and the cell is back at rest for the next one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/AdventureMenuItem.h"
#include "game/adventure/RewardItem.h"
#include "game/adventure/TrialMenuItem.h"
#include "game/foundation/ui/VKScrollView.h"
#include "tests/game/cards/RowProbes.h"
#include "tests/support/ScreenFixture.h"

namespace {

// The commander of every cell here, counting the taps it hears.
class Listener : public ZTObject, public TrialRowCommander, public RewardPrizeCommander, public AdventureMenuCommander {
    ZT_CLASS(Listener)

public:
    bool init() { return true; }
    void trialItemClick(TrialRow*) override { ++taps; }
    void prizeClick(RewardItem*) override { ++taps; }
    void adventureItemClick(AdventureMenuItem*) override { ++taps; }
    int taps = 0;

protected:
    ~Listener() override = default;
};

class AdventureTapRuleTest : public ScreenTest {
protected:
    AdventureTapRuleTest() { options_.server = false; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("TrialSprite_Sheet.plist");
        listener_ = ztMake<Listener>();
        list_ = rowprobes::listOn(scene_);
    }
    void TearDown() override {
        list_ = nullptr;
        listener_ = nullptr;
        ScreenTest::TearDown();
    }
    // A cell of the list and its commander, at (160, 150) of the list's content.
    template <class Cell>
    Cell* place(Cell* cell) {
        cell->setParentLayer(list_.get());
        cell->setParentCommander(listener_.get());
        cell->setPosition(CGPointMake(160, 150));
        list_->addChild(cell);
        return cell;
    }
    static CGPoint onBody(RewardItem* row) {
        ZTSprite* bg = row->backGround();
        return bg->convertToWorldSpace(CGPointMake(120, bg->contentSize().height / 2));
    }

    Ref<Listener> listener_;
    Ref<VKScrollView> list_;
};

}  // namespace

TEST_F(AdventureTapRuleTest, OnePointOfMovementIsNoTapAndACancelledTouchIsNoTap) {
    struct Case {
        const char* kind;
        // The cell, placed, and the point that presses it.
        std::function<std::pair<TapCell*, CGPoint>()> make;
    };
    const Case cases[] = {
        {"trial group row",
         [&] {
             TrialMenuItem* row = place(TrialMenuItem::itemWithDict({{"f_name", "西岐"}, {"f_finished", "0"}}));
             return std::pair<TapCell*, CGPoint>{row, row->convertToWorldSpace(CGPointZero)};
         }},
        {"exchange row",
         [&] {
             RewardItem* row = place(RewardItem::itemWithDict(
                 {{"f_id", "1"}, {"f_name", "银两x10000"}, {"f_img_type", "0"}, {"f_img", "Item_001"},
                  {"f_price", "200"}, {"f_count", "0"}, {"f_limit", "5"}, {"f_time", "0"}},
                 RewardItem::kExchange));
             return std::pair<TapCell*, CGPoint>{row, onBody(row)};
         }},
        {"task row",
         [&] {
             RewardItem* row = place(RewardItem::itemWithDict(
                 {{"f_id", "7"}, {"f_name", "银两x500"}, {"f_condition_intro", "完成3次试炼"}, {"f_award_type", "8"},
                  {"f_img", "Item_004"}, {"f_cur", "3"}, {"f_need", "3"}, {"f_ret", "1"}},
                 RewardItem::kTask));
             return std::pair<TapCell*, CGPoint>{row, onBody(row)};
         }},
        {"hub entry",
         [&] {
             AdventureMenuItem* item = place(AdventureMenuItem::itemWithDict(
                 {{"f_id", "5"}, {"f_menu_off", "AdventureRebornOff"}, {"f_menu_on", "AdventureRebornOn"}}));
             return std::pair<TapCell*, CGPoint>{item, centreOf(item->adventureItem())};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto [cell, at] = c.make();
        stepFrames(1);

        listener_->taps = 0;
        tap(at);
        EXPECT_EQ(listener_->taps, 1) << "a touch that stays put";
        stepSeconds(1);

        for (const CGPoint by : {CGPointMake(1, 0), CGPointMake(0, -1)}) {
            listener_->taps = 0;
            began(1, at);
            stepFrames(1);
            EXPECT_TRUE(cell->isPressed());
            moved(1, CGPointMake(at.x + by.x, at.y + by.y));
            stepFrames(1);
            EXPECT_FALSE(cell->isPressed()) << "the move ends the press";
            ended(1, CGPointMake(at.x + by.x, at.y + by.y));
            stepFrames(1);
            EXPECT_EQ(listener_->taps, 0) << "moved by (" << by.x << ", " << by.y << ")";
            stepSeconds(1);  // the list springs back
        }

        listener_->taps = 0;
        began(1, at);
        stepFrames(1);
        script_.cancelled(clock_.now(), 1, at.x, viewY(at));
        stepFrames(1);
        EXPECT_EQ(listener_->taps, 0) << "cancelled";
        EXPECT_FALSE(cell->isPressed());
        tap(at);
        EXPECT_EQ(listener_->taps, 1) << "the next touch taps again";
        stepSeconds(1);
        cell->removeFromParentAndCleanup(true);
        stepFrames(1);
    }
}
