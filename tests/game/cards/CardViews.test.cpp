// The card views: what each builds from the fixture database's records
// (background, art, frame, badge, job icon), the masks, the art's placeholder
// replaced by the downloaded picture, tap against move and the call-backs to
// a live host that implements them, the detail pop-ups a tap opens, and
// screenshots of a row of each view on both screens.

#include "game/cards/BigCard.h"
#include "game/cards/MiddleCard.h"
#include "game/cards/MiniCard.h"
#include "game/cards/OtherCard.h"
#include "game/cards/SmallCard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/json/JsonValue.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"

namespace {

// A host layer that hears everything and writes it down.
class Host : public ZTLayer, public MiniCardReceiver, public SmallCardReceiver, public MiddleCardReceiver {
    // The three receivers write to one list, so a test can check the order of calls across
    // different kinds of view.
    ZT_CLASS(Host)

public:
    void miniCardDown(MiniCard* /*card*/) override { events.push_back("down"); }
    void miniCardClick(MiniCard* /*card*/) override { events.push_back("click"); }
    void miniCardUp(MiniCard* /*card*/) override { events.push_back("up"); }
    void smallCardClick(SmallCard* /*card*/) override { events.push_back("small"); }
    void middleCardClick(MiddleCard* /*card*/) override { events.push_back("middle"); }
    std::vector<std::string> events;

protected:
    ~Host() override = default;
};

// Swaps the two pop-up hooks for recorders, so that a tap notes which pop-up was asked for, and
// with what, in opened_ instead of opening it. host_ is both the parent node of the views and the
// receiver of their call-backs.
class CardViewsTest : public ScreenTest {
protected:
    // The content host serves the built placeholder art.
    CardViewsTest() { options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"}; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        host_ = Host::node();
        scene_->addChild(host_.get());
        // The views' pop-ups stand in for the real ones while a case runs.
        savedBigCard_ = CardPopUps::bigCard();
        savedOtherCard_ = CardPopUps::otherCard();
        // The lambda holds the fixture's this pointer, so it must not stay in the shared hook once
        // the test object is gone.
        CardPopUps::bigCard() = [this](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
            opened_.push_back({"big", record, layer, commander});
        };
        CardPopUps::otherCard() = [this](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
            opened_.push_back({"other", record, layer, commander});
        };
    }
    void TearDown() override {
        // Puts the saved functions back before anything else is torn down; a hook left behind
        // would write to the opened_ of a destroyed fixture.
        CardPopUps::bigCard() = savedBigCard_;
        CardPopUps::otherCard() = savedOtherCard_;
        host_ = nullptr;
        ScreenTest::TearDown();
    }

    template <class View>
    View* place(View* view, CGPoint at = centre()) {
        // Makes the host the view's receiver and its parent node. The two are separate: a later
        // setParentLayer() redirects the call-backs while the view stays on host_.
        view->setPosition(at);
        view->setParentLayer(host_.get());
        host_->addChild(view);
        stepFrames(1);
        return view;
    }
    static CGPoint centre() { return CGPointMake(160, 240); }
    // A GL point at a fraction of the view background's box.
    static CGPoint onBg(CardView* view, float fx, float fy) {
        // The box is that of the background and not of the view: (0.5, 0.5) is its middle and (0,
        // 0.5) the middle of its left edge, which the touch tests use to probe the border.
        const CGSize size = view->cardBg()->contentSize();
        return view->cardBg()->convertToWorldSpace(CGPointMake(size.width * fx, size.height * fy));
    }
    static nlohmann::json cardRecord(int id) { return SqlMan::sharedSqlMan()->getRoleCardDataByID(id); }
    static std::vector<std::string> labelTexts(ZTNode* node) {
        std::vector<std::string> texts;
        // Looks at direct children only and keeps their order; the cast yields null for a child
        // that is not a label, which skips it.
        for (ZTObject* child : *node->children()) {
            if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) texts.push_back(label->string());
        }
        return texts;
    }
    // Counts direct children that show the frame, hidden ones included. A count of 0 therefore
    // means the sprite was taken off the node, while visibility has to be checked separately.
    static int childrenShowing(ZTNode* node, const std::string& frame) {
        int count = 0;
        for (ZTObject* child : *node->children()) count += shows(dynamic_cast<ZTSprite*>(child), frame) ? 1 : 0;
        return count;
    }

    // One call of a pop-up hook. The record is shared with the view, but layer and commander are
    // bare pointers, good for comparison while the test still holds those objects.
    struct Opened {
        std::string which;
        CardRecordRef record;
        ZTLayer* layer;
        ZTObject* commander;
    };
    Ref<Host> host_;
    std::vector<Opened> opened_;
    CardPopUps::Show savedBigCard_;
    CardPopUps::Show savedOtherCard_;
};

// The layers of a view are stacked by z order: background 1, art 2, frame 3, and on the middle
// card the job icon at 4. The table differs in frame names, art type and badge.
TEST_F(CardViewsTest, BuildFromTheFixtureRecords) {
    struct Case {
        const char* what;
        std::function<CardView*()> make;
        const char *bg, *frame;
        int artType;
        const char* badge;  // the badge label's text; null: no badge
    };
    const Case cases[] = {
        {"mini card by id", [] { return MiniCard::loadCardWithID(1); }, "ICardBG1", "ICardFrame3", 1, "+"},
        {"mini treasure by id", [] { return MiniCard::loadWeaponWithID(1); }, "WeaponBGS", "WeaponFrameS", 1, nullptr},
        {"small card by id", [] { return SmallCard::loadCardWithID(1); }, "SCardBG1", "SCardFrame3", 2, "+"},
        {"middle card by id", [] { return MiddleCard::loadCardWithID(1); }, "MCardBG1", "MCardFrame3", 3, nullptr},
    };
    for (const Case& c : cases) {
        CardView* view = place(c.make());
        EXPECT_TRUE(shows(view->cardBg(), c.bg)) << c.what;
        EXPECT_TRUE(shows(view->cardFrame(), c.frame)) << c.what;
        EXPECT_EQ(view->cardBg()->zOrder(), 1) << c.what;
        EXPECT_EQ(view->cardFrame()->zOrder(), 3) << c.what;
        // For cards and treasures the art is a FileMan node, which can swap its picture after a
        // download. The assertion stops the test before a null pointer is used.
        auto* art = dynamic_cast<FileMan*>(view->cardSprite());
        ASSERT_NE(art, nullptr) << c.what;
        EXPECT_EQ(art->type(), c.artType) << c.what;
        EXPECT_EQ(art->zOrder(), 2) << c.what;
        // The view takes its width from its background, so host layouts can go by contentSize() of
        // the view itself.
        EXPECT_EQ(view->contentSize().width, view->cardBg()->contentSize().width) << c.what;
        if (c.badge) {
            EXPECT_EQ(labelTexts(view), std::vector<std::string>{c.badge}) << c.what;
            EXPECT_EQ(childrenShowing(view, "SICardLevel"), 1) << c.what;
        } else {
            EXPECT_TRUE(labelTexts(view).empty()) << c.what;
        }
        // The cases share one spot on the host, so the view is removed before the next one is
        // placed there.
        view->removeFromParentAndCleanup(true);
    }

    // The middle card's job icon, in its lower-left corner; middle art wins
    // over the card art and keeps the job icon.
    MiddleCard* middle = place(MiddleCard::loadCardWithID(1));
    ASSERT_NE(middle->cardJob(), nullptr);
    EXPECT_TRUE(shows(middle->cardJob(), "SJob_01"));
    EXPECT_EQ(middle->cardJob()->zOrder(), 4);
    const CGSize size = middle->contentSize();
    // Measured from the view's centre, so half the size is taken off first: in a view 100 points
    // wide the icon would stand at x = -50 + 31 = -19.
    EXPECT_FLOAT_EQ(middle->cardJob()->position().x, -size.width / 2 + 31);
    EXPECT_FLOAT_EQ(middle->cardJob()->position().y, -size.height / 2 + 20);
    nlohmann::json both = cardRecord(1);
    // update() adds the treasure's fields to the card's and overwrites those of the same name,
    // giving one record that describes both; the view must then pick the treasure's background.
    both.update(SqlMan::sharedSqlMan()->getWeaponDataByID(1));
    MiddleCard* mixed = place(MiddleCard::loadCardWithDict(both));
    EXPECT_TRUE(shows(mixed->cardBg(), "WeaponBGM"));
    EXPECT_TRUE(shows(mixed->cardJob(), "SJob_01"));
    // A treasure alone brings no job, so the accessor returns null and callers have to check it.
    EXPECT_EQ(MiddleCard::loadCardWithDict(SqlMan::sharedSqlMan()->getWeaponDataByID(1))->cardJob(), nullptr);
}

// Every item of the game database draws its three frames from the item sheet the view loads.
TEST_F(CardViewsTest, EveryItemDrawsItsFrames) {
    int id = 1;
    for (; id < 1000; ++id) {
        const nlohmann::json record = SqlMan::sharedSqlMan()->getItemsDataByID(id);
        // The first record without f_img ends the walk, so the ids are expected to run from 1
        // without a gap. The helpers are used here because the record past the last item may lack
        // the field.
        if (ztJsonString(ztJsonMember(record, "f_img")).empty()) break;
        MiniCard* view = MiniCard::loadItemWithDict(record);
        const std::string what = "item " + std::to_string(id);
        // The expected names come from the record itself, so a new item is covered without
        // touching the test. A frame absent from the loaded sheet fails here under the item's id.
        EXPECT_TRUE(shows(view->cardBg(), record["f_img_bg"].get<std::string>())) << what;
        EXPECT_TRUE(shows(view->cardFrame(), record["f_img_frame"].get<std::string>())) << what;
        EXPECT_TRUE(shows(dynamic_cast<ZTSprite*>(view->cardSprite()), record["f_img"].get<std::string>())) << what;
    }
    // With no items the loop would stop at id 1 having checked nothing, and the test would pass
    // without meaning.
    EXPECT_GT(id, 1) << "the database holds items";
}

// With f_talent present, 1 shows "+", and 2 to 4 show the value less one, so 3 gives "2". Values
// outside that range, such as 0 and 5, keep a blank label and hide the sprite. Without f_talent or
// without f_upgrade no badge is built at all.
TEST_F(CardViewsTest, UpgradeBadgeByValue) {
    struct Case {
        nlohmann::json upgrade;  // null: no "f_upgrade"
        bool talent;
        const char* label;  // null: no badge at all
        bool spriteShown;
    };
    const Case cases[] = {
        {"1", true, "+", true}, {"2", true, "1", true},       {"3", true, "2", true},
        {"4", true, "3", true}, {"0", true, " ", false},      {"5", true, " ", false},
        {"", true, " ", false}, {"2", false, nullptr, false}, {nullptr, true, nullptr, false},
    };
    for (const Case& c : cases) {
        nlohmann::json record = cardRecord(1);
        // Both fields are cleared first, so that a case has just what its row asks for and nothing
        // left from the fixture card.
        record.erase("f_upgrade");
        record.erase("f_talent");
        if (!c.upgrade.is_null()) record["f_upgrade"] = c.upgrade;
        if (c.talent) record["f_talent"] = "1";
        // The casts bring both pointers to the common base, which the braced list needs to have a
        // single element type. One record must give the same badge on the icon and on the small
        // card.
        for (CardView* view : {static_cast<CardView*>(MiniCard::loadCardWithDict(record)),
                               static_cast<CardView*>(SmallCard::loadCardWithDict(record))}) {
            const std::string what = c.upgrade.dump() + (c.talent ? " talent" : "");
            if (!c.label) {
                EXPECT_TRUE(labelTexts(view).empty()) << what;
                EXPECT_EQ(childrenShowing(view, "SICardLevel"), 0) << what;
                continue;
            }
            EXPECT_EQ(labelTexts(view), std::vector<std::string>{c.label}) << what;
            bool shown = false;
            for (ZTObject* child : *view->children()) {
                auto* sprite = dynamic_cast<ZTSprite*>(child);
                // childrenShowing() would count a hidden sprite too, so the visibility is read
                // from the sprite itself.
                if (shows(sprite, "SICardLevel")) shown = sprite->isVisible();
            }
            EXPECT_EQ(shown, c.spriteShown) << what;
        }
    }
}

TEST_F(CardViewsTest, MasksComeAndGo) {
    MiniCard* mini = place(MiniCard::loadCardWithID(1));
    SmallCard* small = place(SmallCard::loadCardWithID(1));
    MiddleCard* middle = place(MiddleCard::loadCardWithID(1));
    const std::pair<CardView*, const char*> broken[] = {
        {mini, "ICardMask"}, {small, "SCardMask"}, {middle, "MCardMask"}};
    for (const auto& [view, frame] : broken) {
        view->setBroken(true);
        // The repeated call is deliberate: switching on a mask that is already on must not stack a
        // second sprite, which the count of 1 verifies.
        view->setBroken(true);
        EXPECT_EQ(childrenShowing(view, frame), 1) << frame;
        EXPECT_EQ(view->brokenSprite()->zOrder(), 3);
        view->setBroken(false);
        // The broken mask is taken off the view when switched off, unlike the selection mask
        // further down, which stays as a hidden child.
        EXPECT_EQ(childrenShowing(view, frame), 0) << frame;
        EXPECT_FALSE(view->isBroken());
    }

    mini->showBGMask(true);
    mini->showBGMask(true);
    EXPECT_EQ(childrenShowing(mini, "ICardBGMask"), 1);
    EXPECT_FLOAT_EQ(mini->bgMaskSprite()->scale(), 1.8f);
    mini->showBGMask(false);
    EXPECT_EQ(childrenShowing(mini, "ICardBGMask"), 0);

    mini->showUDBG(true, 1.17f);
    EXPECT_EQ(childrenShowing(mini, "PveEndCardBar"), 1);
    // The bar takes its scale from the caller, whereas the background mask above has its fixed
    // 1.8.
    EXPECT_FLOAT_EQ(mini->uDBGSprite()->scale(), 1.17f);
    mini->showUDBG(false, 1);
    EXPECT_EQ(childrenShowing(mini, "PveEndCardBar"), 0);

    // The selection mask is made once and then only shown or hidden.
    for (bool selected : {true, false, true}) {
        mini->setSelectedMask(selected);
        // The count stays 1 in the unselected round as well, since a hidden child is still
        // counted. The third round shows the existing sprite again instead of adding another.
        EXPECT_EQ(childrenShowing(mini, "ICardSelectedMask"), 1);
        EXPECT_EQ(mini->selectedMaskSprite()->isVisible(), selected);
        EXPECT_EQ(mini->isSelected(), selected);
        EXPECT_EQ(mini->selectedMaskSprite()->zOrder(), 10);
    }
}

TEST_F(CardViewsTest, ThePlaceholderGivesWayToTheDownloadedArt) {
    // Held by a Ref because the view joins the host only later, after the placeholder has been
    // looked at.
    Ref<MiniCard> mini = MiniCard::loadCardWithID(2);
    auto* art = dynamic_cast<FileMan*>(mini->cardSprite());
    ASSERT_NE(art, nullptr);
    // Not in yet: the icon placeholder shows while the download runs.
    // Held, so the downloaded sprite cannot take the placeholder's address.
    Ref<ZTSprite> placeholder = art->sprite();
    ASSERT_NE(placeholder, nullptr);
    // The test needs a cache without this picture: were the file already there, no placeholder
    // would be shown and no change could be observed.
    EXPECT_FALSE(std::filesystem::exists(platform::cachesFolder() / "card/i_2.png"));
    EXPECT_EQ(art->getLoadingName(), "i_card_loading.png");
    // Placed only now, because place() runs a frame and the download might make progress before
    // the checks above.
    place(mini.get());
    // The switch shows as a different sprite object in the same FileMan node, so the pointer is
    // watched and not the picture's content.
    EXPECT_TRUE(waitFor([&] { return art->sprite() != placeholder.get(); }));
    EXPECT_TRUE(std::filesystem::exists(platform::cachesFolder() / "card/i_2.png"));
}

TEST_F(CardViewsTest, TapAgainstMoveAndTheCallBacks) {
    MiniCard* mini = place(MiniCard::loadCardWithID(1));
    const CGPoint inside = onBg(mini, 0.5f, 0.5f);
    tap(inside);
    // A clean tap reports the click between down and up, so a host that resets its state on up has
    // already had the click.
    EXPECT_EQ(host_->events, (std::vector<std::string>{"down", "click", "up"}));

    host_->events.clear();
    began(1, inside);
    stepFrames(1);
    // Ten points of travel turn the touch into a move: the click is dropped, but up still comes,
    // so a host can undo what it did on down.
    moved(1, CGPointMake(inside.x + 10, inside.y));
    stepFrames(1);
    ended(1, CGPointMake(inside.x + 10, inside.y));
    stepFrames(1);
    EXPECT_EQ(host_->events, (std::vector<std::string>{"down", "up"}));

    // The edge of the background: the icon leaves it, the others take it.
    host_->events.clear();
    tap(onBg(mini, 0, 0.5f));
    EXPECT_TRUE(host_->events.empty());
    // The views of this test stand on the same centre point, so the icon must go before the small
    // card is tapped.
    mini->removeFromParentAndCleanup(true);
    SmallCard* small = place(SmallCard::loadCardWithID(1));
    tap(onBg(small, 0, 0.5f));
    EXPECT_EQ(small->touchPriority(), -129);
    small->removeFromParentAndCleanup(true);
    MiddleCard* middle = place(MiddleCard::loadCardWithID(1));
    tap(onBg(middle, 0, 0.5f));
    // The list was empty after the tap on the icon's edge, so these two entries come from the
    // edges of the small and the middle card.
    EXPECT_EQ(host_->events, (std::vector<std::string>{"small", "middle"}));
    EXPECT_EQ(middle->touchPriority(), -131);

    // A host that does not implement the receiver, or one that is gone, gets nothing.
    Ref<ZTLayer> plain = ZTLayer::node();
    // The middle card is still a child of host_, yet the tap must go to the new parent layer,
    // which has no receiver to call.
    middle->setParentLayer(plain.get());
    tap(onBg(middle, 0.5f, 0.5f));
    {
        // The layer's last reference ends with this block while the view still has it as its
        // parent layer. The view must not keep it alive, and parentLayer() has to read null
        // afterwards.
        Ref<ZTLayer> gone = Host::node();
        middle->setParentLayer(gone.get());
    }
    tap(onBg(middle, 0.5f, 0.5f));
    EXPECT_EQ(middle->parentLayer(), nullptr);
    // Still the two entries from the edge taps: neither the plain layer nor the vanished one let a
    // call through to host_.
    EXPECT_EQ(host_->events.size(), 2u);

    // An icon of one frame alone never takes a touch; a switched-off view neither.
    MiniCard* named = place(MiniCard::loadItemWithName("IEquipment1"));
    // Built from a frame name alone, this icon has no record, so thisCardDict() is null and users
    // of it must check.
    EXPECT_EQ(named->thisCardDict(), nullptr);
    middle->setDisableDispatcher();
    host_->events.clear();
    // The named icon and the middle card both lie under this point, so a single tap proves that
    // neither of them reacts.
    tap(centre());
    EXPECT_TRUE(host_->events.empty());
}

// Both triggers are set in each case, so the kind of record decides: a card asks for the big
// pop-up, a treasure for the other one, and an icon made from names reports its touches but opens
// nothing.
TEST_F(CardViewsTest, ATapOpensTheDetailPopUpsTheHostAllowed) {
    Ref<ZTLayer> popUpLayer = ZTLayer::node();
    Ref<ZTLayer> commander = ZTLayer::node();
    struct Case {
        const char* what;
        std::function<MiniCard*()> make;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"card", [] { return MiniCard::loadCardWithID(1); }, {"big"}},
        {"treasure", [] { return MiniCard::loadWeaponWithID(1); }, {"other"}},
        {"item from names", [] { return MiniCard::localWithImagePath("IEquipment1", "ICardFrame1", "ICardBG0"); }, {}},
    };
    for (const Case& c : cases) {
        // Clears what the previous case recorded, so the comparisons below see one tap alone.
        opened_.clear();
        host_->events.clear();
        MiniCard* mini = place(c.make());
        mini->setBigCardTrigger(popUpLayer.get());
        mini->setOtherCardTrigger(popUpLayer.get());
        mini->setParentCommander(commander.get());
        tap(onBg(mini, 0.5f, 0.5f));
        EXPECT_EQ(host_->events, (std::vector<std::string>{"down", "click", "up"})) << c.what;
        std::vector<std::string> which;
        for (const Opened& o : opened_) {
            which.push_back(o.which);
            EXPECT_EQ(o.record, mini->thisCardDict()) << c.what;  // shared, not copied
            EXPECT_EQ(o.layer, popUpLayer.get()) << c.what;
            EXPECT_EQ(o.commander, commander.get()) << c.what;
        }
        EXPECT_EQ(which, c.opened) << c.what;
        mini->removeFromParentAndCleanup(true);
    }

    // Without a trigger a tap only reports; the middle card hands no commander.
    opened_.clear();
    SmallCard* small = place(SmallCard::loadCardWithID(1));
    tap(onBg(small, 0.5f, 0.5f));
    EXPECT_TRUE(opened_.empty());
    // Placed lower than the small card, at y = 100 instead of 240, and the small card is removed
    // before the tap, so just the middle card can answer.
    MiddleCard* middle = place(MiddleCard::loadCardWithID(1), CGPointMake(160, 100));
    middle->setBigCardTrigger(popUpLayer.get());
    small->removeFromParentAndCleanup(true);
    tap(onBg(middle, 0.5f, 0.5f));
    // An assertion and not an expectation, because the next line reads the first element.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].commander, nullptr);
}

// By default the views open the real pop-ups: the card's on the host's layer,
// the treasure's likewise.
TEST_F(CardViewsTest, ByDefaultATapOpensTheRealPopUps) {
    // Undoes the swap made in SetUp(), so the taps reach the functions that were installed before
    // the test. TearDown() writes the same values once more, which changes nothing.
    CardPopUps::bigCard() = savedBigCard_;
    CardPopUps::otherCard() = savedOtherCard_;
    Ref<ZTLayer> popUpLayer = ZTLayer::node();
    // The layer joins the scene here, because the real pop-up becomes its child; the recorders of
    // the other tests merely noted the pointer.
    scene_->addChild(popUpLayer.get());
    MiniCard* card = place(MiniCard::loadCardWithID(1));
    card->setBigCardTrigger(popUpLayer.get());
    tap(onBg(card, 0.5f, 0.5f));
    EXPECT_EQ(BigCard::sharedBigCard()->parent(), popUpLayer.get()) << "the card detail pop-up";
    // The pop-up is a shared object and outlives this test, so it is closed before its layer goes
    // away.
    BigCard::sharedBigCard()->close();
    card->removeFromParentAndCleanup(true);

    MiniCard* treasure = place(MiniCard::loadWeaponWithID(1));
    treasure->setOtherCardTrigger(popUpLayer.get());
    tap(onBg(treasure, 0.5f, 0.5f));
    EXPECT_EQ(OtherCard::sharedOtherCard()->parent(), popUpLayer.get()) << "the item detail pop-up";
    OtherCard::sharedOtherCard()->close();
}

// Runs the inherited fixture once per screen profile; the parameter reaches the base class through
// profileKey().
class CardViewsShotTest : public CardViewsTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(CardViewsShotTest, ARowOfEachView) {
    for (int id = 1; id <= 4; ++id) {
        // The columns stand 75 points apart, at x = 40, 115, 190 and 265 for ids 1 to 4, with the
        // icons at y = 400 and the small cards below them at 320.
        MiniCard* mini = place(MiniCard::loadCardWithID(id), CGPointMake(40.0f + 75 * (id - 1), 400));
        // Only the icons get a mask: the second shows the broken state and the third the selected
        // one, leaving the first and fourth plain for comparison.
        if (id == 2) mini->setBroken(true);
        if (id == 3) mini->setSelectedMask(true);
        place(SmallCard::loadCardWithID(id), CGPointMake(40.0f + 75 * (id - 1), 320));
    }
    place(MiddleCard::loadCardWithID(1), CGPointMake(90, 150));
    place(MiddleCard::loadCardWithID(2), CGPointMake(230, 150));
    settle();
    // Runs one more frame after settling, so that what arrived last is drawn before the shot is
    // taken.
    stepFrames(1);
    saveShot("card-views");
    // A screenshot alone asserts nothing about the scene, so one background frame of each view
    // type is looked up as well.
    EXPECT_NE(nodeShowing("ICardBG1"), nullptr);
    EXPECT_NE(nodeShowing("SCardBG1"), nullptr);
    EXPECT_NE(nodeShowing("MCardBG1"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, CardViewsShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
