// The bookkeeping every one-instance pop-up shares: opening on a layer,
// closing, the take-down when the layer leaves the stage (the pop-up stays
// that layer's child until the next opening moves it), and the opening
// tickets that tell a late reply its opening is gone.

#include <gtest/gtest.h>

#include "engine/core/base/Ref.h"
#include "game/shell/SharedPopUp.h"

namespace {

class TestPopUp : public SharedPopUp {
    ZT_CLASS(TestPopUp)

public:
    void open(ZTNode* layer) {
        leaveLastLayer();
        layer->addChild(this);
        opened();
    }
    PopUpOpenings::Ticket ticket() const { return opening(); }
    bool isStillOpen(PopUpOpenings::Ticket ticket) const { return stillOpen(ticket); }
    int cleared = 0;

protected:
    TestPopUp() = default;
    ~TestPopUp() override = default;
    void clearOpening() override { ++cleared; }
};

// A layer on the stage.
Ref<ZTLayer> stagedLayer() {
    Ref<ZTLayer> layer = ztMake<ZTLayer>();
    layer->onEnter();
    return layer;
}

TEST(SharedPopUp, OneInstanceForEachClass) {
    TestPopUp* popUp = sharedPopUp<TestPopUp>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(sharedPopUp<TestPopUp>(), popUp);
    EXPECT_FALSE(popUp->running());
}

TEST(SharedPopUp, CloseTakesItDownAndOffItsLayer) {
    Ref<ZTLayer> layer = stagedLayer();
    Ref<TestPopUp> popUp = ztMake<TestPopUp>();
    popUp->open(layer.get());
    ASSERT_TRUE(popUp->running());
    ASSERT_EQ(popUp->parent(), layer.get());

    popUp->close();
    EXPECT_FALSE(popUp->running());
    EXPECT_EQ(popUp->parent(), nullptr);
    EXPECT_EQ(popUp->cleared, 1);
    popUp->close();  // not shown: nothing
    EXPECT_EQ(popUp->cleared, 1);
    layer->onExit();
}

TEST(SharedPopUp, ALayerLeavingTheStageTakesItDownAndTheNextOpeningMovesIt) {
    Ref<ZTLayer> first = stagedLayer();
    Ref<TestPopUp> popUp = ztMake<TestPopUp>();
    popUp->open(first.get());

    first->onExit();
    EXPECT_FALSE(popUp->running());
    EXPECT_EQ(popUp->parent(), first.get()) << "the leaving layer removes its children itself";
    EXPECT_EQ(popUp->cleared, 1);

    Ref<ZTLayer> second = stagedLayer();
    popUp->open(second.get());
    EXPECT_TRUE(popUp->running());
    EXPECT_EQ(popUp->parent(), second.get());
    EXPECT_EQ(popUp->cleared, 1) << "a pop-up already taken down is not emptied again";

    // Opened again while shown: the old opening is taken down first.
    popUp->open(second.get());
    EXPECT_TRUE(popUp->running());
    EXPECT_EQ(popUp->cleared, 2);
    popUp->close();
    second->onExit();
}

TEST(SharedPopUp, ATicketMatchesOnlyItsOwnOpeningWhileShown) {
    Ref<ZTLayer> layer = stagedLayer();
    Ref<TestPopUp> popUp = ztMake<TestPopUp>();
    popUp->open(layer.get());
    const PopUpOpenings::Ticket first = popUp->ticket();
    EXPECT_TRUE(popUp->isStillOpen(first));

    popUp->open(layer.get());  // replaced
    const PopUpOpenings::Ticket second = popUp->ticket();
    EXPECT_FALSE(popUp->isStillOpen(first));
    EXPECT_TRUE(popUp->isStillOpen(second));

    popUp->close();  // closed
    EXPECT_FALSE(popUp->isStillOpen(second));
    layer->onExit();
}

TEST(PopUpOpenings, NextMakesEarlierTicketsStale) {
    PopUpOpenings openings;
    const PopUpOpenings::Ticket before = openings.ticket();
    EXPECT_TRUE(openings.current(before));
    openings.next();
    EXPECT_FALSE(openings.current(before));
    EXPECT_TRUE(openings.current(openings.ticket()));
}

}  // namespace
