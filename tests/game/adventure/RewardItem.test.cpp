// The reward rows of the salary exchange and the task list: what each kind
// draws from its record (name, icon kind, counts, the exchange button or the
// countdown, the task's state), and the row touches: the icon never presses
// the row, a tap on the body tells only a commander that hears it, and the
// exchange button tells the commander which row it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/adventure/RewardItem.h"
#include "game/adventure/TrialRow.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "tests/support/ScreenFixture.h"

namespace {

// A commander that hears both calls.
class BothProbe : public ZTObject, public RewardExchangeCommander, public RewardPrizeCommander {
    ZT_CLASS(BothProbe)

public:
    bool init() { return true; }
    void exchangeClick(RewardItem* row) override { exchanged.push_back(row); }
    void prizeClick(RewardItem* row) override { prized.push_back(row); }
    std::vector<RewardItem*> exchanged;
    std::vector<RewardItem*> prized;

protected:
    ~BothProbe() override = default;
};

// A commander that only exchanges (as the salary page).
class ExchangeOnlyProbe : public ZTObject, public RewardExchangeCommander {
    ZT_CLASS(ExchangeOnlyProbe)

public:
    bool init() { return true; }
    void exchangeClick(RewardItem* row) override { exchanged.push_back(row); }
    std::vector<RewardItem*> exchanged;

protected:
    ~ExchangeOnlyProbe() override = default;
};

class RewardItemTest : public ScreenTest {
protected:
    RewardItemTest() { options_.rootLayer = true; }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        ScreenTest::TearDown();
    }

    // A row of the record in a list area on the stand-in root, slid in place.
    RewardItem* place(const nlohmann::json& record, int kind, ZTObject* commander) {
        if (!screen_) {
            screen_ = ZTLayer::node();
            root_->addChild(screen_.get());
            trial::buildListArea(screen_.get(), 119);
        }
        RewardItem* row = RewardItem::itemWithDict(record, kind);
        VKScrollView* view = ScrollMan::sharedScrollMan()->scrollView();
        row->setParentLayer(view);
        row->setParentCommander(commander);
        row->setPosition(CGPointMake(row->contentSize().width / 2 + 14, 300 - 43));
        view->addChild(row);
        stepFrames(1);
        return row;
    }
    static std::string frameOf(ZTSprite* sprite) {
        for (const char* frame : {"ItemListBG", "ItemListBGOn"}) {
            if (shows(sprite, frame)) return frame;
        }
        return "?";
    }

    Ref<ZTLayer> screen_;
};

}  // namespace

TEST_F(RewardItemTest, EachKindDrawsItsRecordWithTheRightIconButtonCountdownAndState) {
    struct Case {
        const char* name;
        int kind;
        nlohmann::json record;
        std::vector<std::string> texts;
        bool cardIcon;
        bool button;
        int countdown;      // seconds shown by the row's countdown, 0 for none
        const char* state;  // the task's badge, empty for none
    };
    const Case cases[] = {
        {"open exchange", 1,
         {{"f_id", "1"}, {"f_name", "银两x10000"}, {"f_img_type", "0"}, {"f_img", "Item_001"}, {"f_price", "200"},
          {"f_count", "0"}, {"f_limit", "5"}, {"f_time", "0"}},
         {"银两x10000", "200", "0 / 5"}, false, true, 0, ""},
        {"limit reached, waiting", 1,
         {{"f_id", "3"}, {"f_name", "精力丹x1"}, {"f_img_type", "0"}, {"f_img", "Item_002"}, {"f_price", "150"},
          {"f_count", "3"}, {"f_limit", "3"}, {"f_time", "3600"}},
         {"精力丹x1", "150", "3 / 3"}, false, false, 3600, ""},
        {"limit reached, nothing to wait for", 1,
         {{"f_id", "4"}, {"f_name", "召唤令x1"}, {"f_img_type", "2"}, {"f_img", "Item_003"}, {"f_price", "300"},
          {"f_count", "2"}, {"f_limit", "2"}, {"f_time", "0"}},
         {"召唤令x1", "300", "2 / 2"}, false, false, 0, ""},
        {"card reward", 1,
         {{"f_id", "5"}, {"f_name", "南宫适"}, {"f_img_type", "1"}, {"f_img", "1"}, {"f_price", "800"},
          {"f_count", "0"}, {"f_limit", "1"}, {"f_time", "0"}},
         {"南宫适", "800", "0 / 1"}, true, true, 0, ""},
        {"task done", 0,
         {{"f_id", "7"}, {"f_name", "银两x500"}, {"f_condition_intro", "完成3次试炼"}, {"f_award_type", "8"},
          {"f_img", "Item_004"}, {"f_cur", "3"}, {"f_need", "3"}, {"f_ret", "1"}},
         {"完成3次试炼", "银两x500", "3 / 3"}, false, false, 0, "TaskListComplete"},
        {"task with a card, under way", 0,
         {{"f_id", "8"}, {"f_name", "南宫适"}, {"f_condition_intro", "升到10级"}, {"f_award_type", "2"},
          {"f_img", "1"}, {"f_cur", "4"}, {"f_need", "10"}, {"f_ret", "0"}},
         {"升到10级", "南宫适", "4 / 10"}, true, false, 0, "TaskListDoing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardItem* row = place(c.record, c.kind, nullptr);
        EXPECT_EQ(row->showType(), c.kind);
        EXPECT_EQ(labelTexts(row), c.texts);
        EXPECT_EQ(row->contentSize().width, row->maskGround()->contentSize().width);
        EXPECT_EQ(row->maskGround()->zOrder(), 10) << "the mask lies over everything";
        ASSERT_NE(row->icon(), nullptr);
        EXPECT_EQ(row->icon()->position(), CGPointMake(-105, -0.3f));
        const std::string img = c.record.value("f_img", "");
        EXPECT_EQ(nodeShowing(img, row) != nullptr, !c.cardIcon) << "an item icon shows its frame by name";
        EXPECT_EQ(row->exchangeButton() != nullptr, c.button);
        if (c.button) {
            EXPECT_EQ(ui::menuOf(row->exchangeButton())->position(), CGPointMake(98, -13));
        }
        ASSERT_EQ(row->countdown() != nullptr, c.countdown > 0);
        if (row->countdown()) {
            EXPECT_EQ(row->countdown()->getCurTime(), c.countdown);
            EXPECT_EQ(row->countdown()->position(), CGPointMake(118, -17.8f));
        }
        EXPECT_EQ(row->state() != nullptr, *c.state != '\0');
        if (row->state()) {
            EXPECT_TRUE(shows(row->state(), c.state));
        }
        row->removeFromParentAndCleanup(true);
    }
}

TEST_F(RewardItemTest, OnlyTheBodyPressesTheRowAndOnlyAListeningCommanderHearsTheTap) {
    const nlohmann::json record = {{"f_id", "2"},    {"f_name", "体力丹x1"}, {"f_img_type", "0"}, {"f_img", "Item_001"},
                                   {"f_price", "150"}, {"f_count", "1"},       {"f_limit", "3"},    {"f_time", "0"}};
    Ref<BothProbe> both = ztMake<BothProbe>();
    RewardItem* row = place(record, RewardItem::kExchange, both.get());
    ZTSprite* bg = row->backGround();

    // The icon's strip (left 80 points) never presses the row.
    const CGPoint onIcon = bg->convertToWorldSpace(CGPointMake(40, bg->contentSize().height / 2));
    began(1, onIcon);
    stepFrames(1);
    EXPECT_FALSE(row->checkBoxOn());
    EXPECT_EQ(frameOf(bg), "ItemListBG");
    ended(1, onIcon);
    stepFrames(1);
    EXPECT_TRUE(both->prized.empty());

    // The body: pressed while held, a tap on release.
    const CGPoint onBody = bg->convertToWorldSpace(CGPointMake(120, bg->contentSize().height / 2 + 20));
    began(1, onBody);
    stepFrames(1);
    EXPECT_TRUE(row->checkBoxOn());
    EXPECT_EQ(frameOf(bg), "ItemListBGOn");
    ended(1, onBody);
    stepFrames(1);
    EXPECT_EQ(both->prized, std::vector<RewardItem*>{row});
    EXPECT_EQ(frameOf(bg), "ItemListBG");

    // The exchange button names its row.
    tap(centreOf(row->exchangeButton()));
    stepFrames(1);
    EXPECT_EQ(both->exchanged, std::vector<RewardItem*>{row});

    // A commander that does not hear body taps (the salary page) gets none, and still exchanges.
    Ref<ExchangeOnlyProbe> exchangeOnly = ztMake<ExchangeOnlyProbe>();
    row->setParentCommander(exchangeOnly.get());
    tap(onBody);
    stepFrames(1);
    EXPECT_EQ(both->prized.size(), 1u);
    tap(centreOf(row->exchangeButton()));
    stepFrames(1);
    EXPECT_EQ(exchangeOnly->exchanged, std::vector<RewardItem*>{row});
}
