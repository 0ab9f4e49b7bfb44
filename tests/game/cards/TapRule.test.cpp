// The tap rule of every tappable cell of the cards: the three card views
// and the card and item rows. A touch that moves by any amount before it
// ends is no tap, even by a single point; a touch that stays put taps; a
// cancelled touch is no tap, and the icon-size view tells its host nothing
// of it (no "up").

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/menus/ZTMenuItem.h"
#include "game/cards/ItemCardList.h"
#include "game/cards/MiddleCard.h"
#include "game/cards/MiniCard.h"
#include "game/cards/RoleCardList.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/bundle/Bundle.h"
#include "tests/game/cards/RowProbes.h"
#include "tests/support/ScreenFixture.h"

namespace {

using Events = std::vector<std::string>;

// The host of the views and the commander of the rows, writing down all it hears.
class Listener : public ZTLayer,
                 public MiniCardReceiver,
                 public SmallCardReceiver,
                 public MiddleCardReceiver,
                 public RoleCardListCommander,
                 public ItemCardListCommander {
    ZT_CLASS(Listener)

public:
    void miniCardDown(MiniCard*) override { events.push_back("down"); }
    void miniCardClick(MiniCard*) override { events.push_back("click"); }
    void miniCardUp(MiniCard*) override { events.push_back("up"); }
    void smallCardClick(SmallCard*) override { events.push_back("small"); }
    void middleCardClick(MiddleCard*) override { events.push_back("middle"); }
    void rCLClick(RoleCardList*) override { events.push_back("rCLClick"); }
    void iCLClick(ItemCardList*) override { events.push_back("iCLClick"); }
    Events events;

protected:
    ~Listener() override = default;
};

class TapRuleTest : public ScreenTest {
protected:
    TapRuleTest() {
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
        options_.rootLayer = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // A tap reports only: no detail pop-up opens over the cells.
        savedBigCard_ = CardPopUps::bigCard();
        savedOtherCard_ = CardPopUps::otherCard();
        CardPopUps::bigCard() = nullptr;
        CardPopUps::otherCard() = nullptr;
        listener_ = Listener::node();
        scene_->addChild(listener_.get());
        list_ = rowprobes::listOn(scene_);
    }
    void TearDown() override {
        CardPopUps::bigCard() = savedBigCard_;
        CardPopUps::otherCard() = savedOtherCard_;
        list_ = nullptr;
        listener_ = nullptr;
        ScreenTest::TearDown();
    }

    // A view at the screen's centre, its host the listener.
    template <class View>
    ZTNode* placeView(View* view) {
        view->setPosition(CGPointMake(160, 240));
        view->setParentLayer(listener_.get());
        listener_->addChild(view);
        return view;
    }
    // A row in the list, right of its card strip.
    template <class Row>
    ZTNode* placeRow(Row* row) {
        row->setPosition(CGPointMake(160, 150));
        list_->addChild(row);
        return row;
    }

    Ref<Listener> listener_;
    Ref<VKScrollView> list_;
    CardPopUps::Show savedBigCard_;
    CardPopUps::Show savedOtherCard_;
};

}  // namespace

TEST_F(TapRuleTest, OnePointOfMovementIsNoTapAndACancelledTouchIsNoTap) {
    struct Case {
        const char* kind;
        std::function<ZTNode*()> make;
        CGPoint press;  // in the cell's own coordinates, its origin at its centre
        Events tapped;  // what a touch that stays put tells
        Events moved;   // what a touch that moved one point tells
        Events cancelled;
    };
    const Case cases[] = {
        {"MiniCard", [&] { return placeView(MiniCard::loadCardWithID(1)); }, {0, 0}, {"down", "click", "up"},
         {"down", "up"}, {"down"}},
        {"SmallCard", [&] { return placeView(SmallCard::loadCardWithID(1)); }, {0, 0}, {"small"}, {}, {}},
        {"MiddleCard", [&] { return placeView(MiddleCard::loadCardWithID(1)); }, {0, 0}, {"middle"}, {}, {}},
        {"RoleCardList",
         [&] {
             return placeRow(RoleCardList::itemWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(1),
                                                        RoleCardList::kPicker, list_.get(), listener_.get()));
         },
         {0, -30}, {"rCLClick"}, {}, {}},
        {"ItemCardList",
         [&] {
             ItemCardList* row = ItemCardList::itemWithDict(SqlMan::sharedSqlMan()->getWeaponDataByID(1),
                                                            ItemCardList::kFull, ItemCardList::kTreasure,
                                                            listener_.get());
             row->setParentLayer(list_.get());
             row->setShowButton(false);
             return placeRow(row);
         },
         {0, -30}, {"iCLClick"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZTNode* cell = c.make();
        stepFrames(1);
        const CGPoint at = cell->convertToWorldSpace(c.press);

        listener_->events.clear();
        tap(at);
        EXPECT_EQ(listener_->events, c.tapped) << "a touch that stays put";

        for (const CGPoint by : {CGPointMake(1, 0), CGPointMake(0, -1)}) {
            listener_->events.clear();
            began(1, at);
            stepFrames(1);
            moved(1, CGPointMake(at.x + by.x, at.y + by.y));
            stepFrames(1);
            ended(1, CGPointMake(at.x + by.x, at.y + by.y));
            stepFrames(1);
            EXPECT_EQ(listener_->events, c.moved) << "moved by (" << by.x << ", " << by.y << ")";
            stepSeconds(1);  // a list under the cell springs back
        }

        listener_->events.clear();
        began(1, at);
        stepFrames(1);
        script_.cancelled(clock_.now(), 1, at.x, viewY(at));
        stepFrames(1);
        EXPECT_EQ(listener_->events, c.cancelled) << "cancelled";

        // The next touch is a tap again.
        listener_->events.clear();
        tap(at);
        EXPECT_EQ(listener_->events, c.tapped) << "after the cancel";
        cell->removeFromParentAndCleanup(true);
        stepFrames(1);
    }
}
