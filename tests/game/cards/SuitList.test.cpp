// The item set row: the slots of the set's items, the count badges, the
// lines of each kind, the plate and frame, and that a tap changes nothing.
// A screenshot of a bag row and a help row.

#include "game/cards/SuitList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "tests/support/ScreenFixture.h"

namespace {

// Builds set rows from made-up records, puts them on a scene and checks what they hold, where it
// stands and what is drawn. A test makes its record with suit, which calls item for each count,
// and hands it to place, which adds the row and runs one frame. The lookups labelAt,
// spritesShowing and iconsOf then go through the row's direct children, with positions in the
// row's own coordinates. Both card pop-up hooks are replaced by a counter while a test runs, so a
// tap that opens either one shows up in opened_.
class SuitListTest : public ScreenTest {
protected:
    SuitListTest() {
        // Set in the constructor because gtest runs it before SetUp, so the options are in place
        // when ScreenTest::SetUp starts.
        options_.server = false;
        options_.rootLayer = true;
    }

    void SetUp() override {
        ScreenTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        savedBigCard_ = CardPopUps::bigCard();
        savedOtherCard_ = CardPopUps::otherCard();
        // The hooks outlive the fixture and these lambdas hold its this pointer, so TearDown must
        // put the saved ones back before the fixture is destroyed.
        CardPopUps::bigCard() = [this](const CardRecordRef&, ZTLayer*, ZTObject*) { ++opened_; };
        CardPopUps::otherCard() = [this](const CardRecordRef&, ZTLayer*, ZTObject*) { ++opened_; };
    }
    void TearDown() override {
        CardPopUps::bigCard() = savedBigCard_;
        CardPopUps::otherCard() = savedOtherCard_;
        ScreenTest::TearDown();
    }

    // A set item: its art, name and the player's count (null: no count key).
    static nlohmann::json item(int k, const nlohmann::json& count) {
        // Names carry k + 1 and so differ within a set, which lets a test find one item's label by
        // its text. The art repeats: pictures after nine items, frames and backgrounds after five,
        // so k = 5 gives Item_006 but ItemFrame1 and ItemBG1.
        nlohmann::json r = {{"f_name", "灵石" + std::to_string(k + 1)},
                            {"f_img", "Item_00" + std::to_string(k % 9 + 1)},
                            {"f_img_frame", "ItemFrame" + std::to_string(k % 5 + 1)},
                            {"f_img_bg", "ItemBG" + std::to_string(k % 5 + 1)}};
        if (!count.is_null()) r["f_item_count"] = count;
        return r;
    }
    // One item per entry of counts, in the same order; a null entry makes an item without a count
    // key. The set's own count stays "3" whatever the items hold, so the two can't be mixed up in
    // the checks.
    static nlohmann::json suit(const std::vector<nlohmann::json>& counts) {
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t k = 0; k < counts.size(); ++k) list.push_back(item(int(k), counts[k]));
        return {{"f_name", "五行套"},
                {"f_use", "合成五行珠"},
                {"f_source", "试炼掉落"},
                {"f_suit_count", "3"},
                {"list", list}};
    }
    SuitList* place(const nlohmann::json& record, int type, float y = 240) {
        SuitList* row = SuitList::itemWithDict(record, type);
        row->setPosition(CGPointMake(160, y));
        scene_->addChild(row);
        // One frame runs before the row is handed back, so the checks look at a row that has been
        // through the scene's loop.
        stepFrames(1);
        return row;
    }
    // Gives the first match in child order, or null if no label stands there. Where two labels
    // share a spot, the later one is never returned.
    static ZTLabelTTF* labelAt(ZTNode* row, CGPoint at) {
        for (ZTObject* child : *row->children()) {
            auto* label = dynamic_cast<ZTLabelTTF*>(child);
            if (label && std::fabs(label->position().x - at.x) < 0.01f &&
                std::fabs(label->position().y - at.y) < 0.01f) {
                return label;
            }
        }
        return nullptr;
    }
    static std::vector<ZTSprite*> spritesShowing(ZTNode* row, const std::string& frame) {
        std::vector<ZTSprite*> found;
        for (ZTObject* child : *row->children()) {
            auto* sprite = dynamic_cast<ZTSprite*>(child);
            if (sprite && shows(sprite, frame)) found.push_back(sprite);
        }
        return found;
    }
    static std::vector<MiniCard*> iconsOf(ZTNode* row) {
        std::vector<MiniCard*> icons;
        for (ZTObject* child : *row->children()) {
            if (auto* icon = dynamic_cast<MiniCard*>(child)) icons.push_back(icon);
        }
        return icons;
    }

    int opened_ = 0;
    CardPopUps::Show savedBigCard_, savedOtherCard_;
};

TEST_F(SuitListTest, ItemsFillTheSlotsWithTheirCountBadges) {
    // Five slots from left to right; the sixth item is drawn over the first.
    const float slots[] = {-109, -54, 0.5f, 54, 109, -109, -109};
    // Indexes 5 and 6 both give -109: past the fifth slot the position stays at the first one
    // instead of moving on.
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(SuitList::slotX(k), slots[k]) << k;

    struct Case {
        const char* what;
        int type;
        std::vector<nlohmann::json> counts;
        std::vector<std::string> badges;  // per item: the badge text, "" for none
    };
    const Case cases[] = {
        {"bag, four items", SuitList::kBag, {"2", "0", "5", "12"}, {"2", "", "5", "N"}},
        {"bag, counts as numbers", SuitList::kBag, {9, 10, -1, 1}, {"9", "N", "", "1"}},
        {"bag, no counts", SuitList::kBag, {nullptr, "", "abc"}, {"", "", ""}},
        {"help, no counts", SuitList::kHelp, {nullptr, nullptr, nullptr, nullptr, nullptr}, {"", "", "", "", ""}},
        {"bag, six items", SuitList::kBag, {"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5", "6"}},
        {"bag, empty set", SuitList::kBag, {}, {}},
    };
    for (const Case& c : cases) {
        SuitList* row = place(suit(c.counts), c.type);
        const std::vector<MiniCard*> icons = iconsOf(row);
        // Fatal on a mismatch, because the loop below uses the icon's index to read counts and
        // badges too.
        ASSERT_EQ(icons.size(), c.counts.size()) << c.what;
        int badges = 0;
        for (std::size_t k = 0; k < icons.size(); ++k) {
            const std::string what = std::string(c.what) + ", item " + std::to_string(k);
            const float x = SuitList::slotX(int(k));
            EXPECT_EQ(icons[k]->position(), CGPointMake(x, -10)) << what;
            EXPECT_FALSE(icons[k]->isTouchEnabled()) << what;
            EXPECT_TRUE(shows(icons[k]->cardBg(), item(int(k), nullptr)["f_img_bg"].get<std::string>())) << what;
            // A later item in the same slot covers the earlier one's labels; look from the last child back.
            ZTLabelTTF* name = nullptr;
            // The index is unsigned, so it is tested before it is lowered: the loop ends after
            // child 0 without wrapping round, and an empty list is skipped.
            for (std::size_t i = row->children()->count(); i-- > 0;) {
                auto* label = dynamic_cast<ZTLabelTTF*>(row->children()->objectAtIndex(std::uint32_t(i)));
                if (label && label->string() == "灵石" + std::to_string(k + 1)) name = label;
            }
            ASSERT_NE(name, nullptr) << what;
            EXPECT_EQ(name->position(), CGPointMake(x, -40)) << what;
            if (!c.badges[k].empty()) {
                ++badges;
                // The sixth item's slot is -109 again, so this looks at (-89, 10) and finds the
                // first item's "1", not "6". Its text is therefore checked through badgeTextOf
                // alone.
                ZTLabelTTF* count = labelAt(row, CGPointMake(x + 20, 10));
                ASSERT_NE(count, nullptr) << what;
                // From the sixth item on, the first slot's label is the first item's.
                if (k < 5) {
                    EXPECT_EQ(count->string(), c.badges[k]) << what;
                }
                EXPECT_EQ(SuitList::badgeTextOf(item(int(k), c.counts[k])), c.badges[k]) << what;
            }
        }
        const std::vector<ZTSprite*> badgeSprites = spritesShowing(row, "SuitItemsCountNum");
        // Catches a badge on an item that should have none, which the loop above passes over. The
        // first case expects three for its four items, as the count "0" gets none.
        EXPECT_EQ(int(badgeSprites.size()), badges) << c.what;
        for (ZTSprite* badge : badgeSprites) EXPECT_FLOAT_EQ(badge->position().y, 10) << c.what;
        // The next case's row goes to the same place, so this one leaves first.
        row->removeFromParentAndCleanup(true);
    }
}

TEST_F(SuitListTest, EachKindWritesItsLines) {
    SuitList* bag = place(suit({"1", "0"}), SuitList::kBag);
    EXPECT_EQ(bag->funType(), SuitList::kBag);
    ZTLabelTTF* name = labelAt(bag, CGPointMake(-62, 38));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->string(), "五行套");
    ASSERT_NE(labelAt(bag, CGPointMake(42, 44.5f)), nullptr);
    EXPECT_EQ(labelAt(bag, CGPointMake(42, 44.5f))->string(), "已收集3套");
    ASSERT_NE(labelAt(bag, CGPointMake(42, 30.5f)), nullptr);
    EXPECT_EQ(labelAt(bag, CGPointMake(42, 30.5f))->string(), "合成五行珠");
    EXPECT_EQ(labelAt(bag, CGPointMake(42, 30.5f))->horizontalAlignment(), kZTTextAlignmentRight);
    const std::vector<ZTSprite*> tags = spritesShowing(bag, "SuitItemsCount");
    // The first item has a badge too, but its frame is SuitItemsCountNum and must not be counted
    // among these two. The indexes below rely on child order: the tag of the collected line comes
    // before that of the use line.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->position(), CGPointMake(94, 44));
    EXPECT_EQ(tags[1]->position(), CGPointMake(88, 30));
    EXPECT_TRUE(spritesShowing(bag, "SuitItemsTip").empty());
    EXPECT_EQ(nodeWithText("合成五行珠,试炼掉落", bag), nullptr);

    SuitList* help = place(suit({nullptr}), SuitList::kHelp, 100);
    ASSERT_NE(labelAt(help, CGPointMake(56, 38.5f)), nullptr);
    // A help row joins the set's use and source with a comma in one line, where a bag row shows
    // the use alone and the collected count above it.
    EXPECT_EQ(labelAt(help, CGPointMake(56, 38.5f))->string(), "合成五行珠,试炼掉落");
    const std::vector<ZTSprite*> tips = spritesShowing(help, "SuitItemsTip");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->position(), CGPointMake(68, 38));
    EXPECT_TRUE(spritesShowing(help, "SuitItemsCount").empty());
    EXPECT_EQ(nodeWithText("已收集3套", help), nullptr);

    // Plate under everything, frame over it; the row is as large as its frame.
    for (SuitList* row : {bag, help}) {
        EXPECT_TRUE(shows(row->backGround(), "CommonItemListBG"));
        EXPECT_EQ(row->children()->indexOfObject(row->backGround()), 0u);
        EXPECT_TRUE(shows(row->maskGround(), "CommonItemListFrame"));
        EXPECT_EQ(row->maskGround()->zOrder(), 10);
        EXPECT_EQ(row->contentSize(), row->maskGround()->contentSize());
    }
}

TEST_F(SuitListTest, TapChangesNothing) {
    SuitList* row = place(suit({"2", "0", "5"}), SuitList::kBag);
    // Held in a Ref so that the commander stays alive through the taps; it is a layer apart from
    // scene_, the row's parent layer.
    Ref<ZTLayer> page = ZTLayer::node();
    row->setParentCommander(page.get());
    row->setParentLayer(scene_);
    const std::vector<std::string> before = labelTexts(row);
    const std::uint32_t children = row->children()->count();
    for (MiniCard* icon : iconsOf(row)) tap(centreOf(icon->cardBg()));
    // Also taps the row away from the icon centres: with three items the last stands at 0.5, and
    // the slot at 54 is empty.
    tap(row->convertToWorldSpace(CGPointMake(40, -20)));
    EXPECT_EQ(opened_, 0);
    EXPECT_EQ(labelTexts(row), before);
    EXPECT_EQ(row->children()->count(), children);
    EXPECT_EQ(row->parentLayer(), scene_);
}

TEST_F(SuitListTest, BagAndHelpRowsDrawn) {
    // The rows stand 150 points apart so that one screenshot shows both.
    SuitList* bag = place(suit({"2", "0", "5", "12"}), SuitList::kBag, 330);
    SuitList* help = place(suit({nullptr, nullptr, nullptr, nullptr, nullptr}), SuitList::kHelp, 180);
    stepFrames(1);
    saveShot("SuitList");
    // The plates where the rows stand (clear of the items and labels), and a
    // badge on the first item (its left part: the next item's icon covers its right).
    expectColourAt(bag->convertToWorldSpace(CGPointMake(140, -50)), {92, 60, 36}, 10);
    expectColourAt(help->convertToWorldSpace(CGPointMake(140, -50)), {92, 60, 36}, 10);
    expectFrameDrawn(spritesShowing(bag, "SuitItemsCountNum").front(), {250, 226, 160}, 0.75f, 0.25f);
    EXPECT_TRUE(spritesShowing(help, "SuitItemsCountNum").empty());
}

}  // namespace
