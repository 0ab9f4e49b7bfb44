// Hit numbers and drops on a headless battle: which number pops, how big and
// where, and what a drop adds to the scene's counters.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "platform/random/Random.h"
#include "tests/game/battle/BattleTestScene.h"

namespace {

// The children of the layer at that z order, in order.
std::vector<ZTNode*> childrenAtZ(ZTNode* layer, int z) {
    std::vector<ZTNode*> found;
    if (!layer->children()) return found;
    for (ZTObject* child : *layer->children()) {
        auto* node = static_cast<ZTNode*>(child);
        if (node->zOrder() == z) found.push_back(node);
    }
    return found;
}
std::size_t childCount(ZTNode* layer) { return layer->children() ? layer->children()->count() : 0; }

// The text a number shows ("" for a node that is neither kind).
std::string numberText(ZTNode* number) {
    if (auto* atlas = dynamic_cast<ZTLabelAtlas*>(number)) return atlas->string();
    if (auto* label = dynamic_cast<FightLabel*>(number)) {
        if (auto* ttf = dynamic_cast<ZTLabelTTF*>(label->strLabel())) return ttf->string();
    }
    return {};
}

}  // namespace

class FightManNumbersTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        if (HasFatalFailure()) return;
        onLayer(layer_.get());
    }
    // Makes the layer the act player's scene (through an act that ends at once).
    void onLayer(ZTLayer* layer) {
        FightAct none;
        none.show = FightActKind::Unknown;
        FightMan::sharedFightMan()->doAttack(none, our_, monster_, layer);
        stepFrames(1);
    }
    static FightTarget entry(int hp, int cri = 0, int sk = 0) {
        FightTarget t;
        t.hp = hp;
        t.is_cri = cri;
        t.is_sk = sk;
        return t;
    }
    void show(FightCard* card, const FightTarget& t) {
        FightMan::sharedFightMan()->showHPEffect(card->HPProgress(), t, true, card, 100, 50, 500);
    }
};

// Red damage, green healing, "MISS"; critical and skill hits pop to double
// size; numbers settle at 0.6 ("MISS" at 1.0) and go; skill damage alone
// gets the skill mark.
TEST_F(FightManNumbersTest, NumbersShowTheirKindPeakAndSettle) {
    struct Case {
        FightTarget t;
        std::string text;
        float peak;
        float settle;
        bool skillMark;
    };
    const Case cases[] = {
        {entry(-30), ":30", 1.0f, 0.6f, false},    {entry(-30, 1), ":30", 2.0f, 0.6f, false},
        {entry(-45, 0, 1), ":45", 2.0f, 0.6f, true}, {entry(120), "120", 1.0f, 0.6f, false},
        {entry(120, 0, 1), "120", 2.0f, 0.6f, false}, {entry(0), "MISS", 1.0f, 1.0f, false},
        {entry(0, 1), "MISS", 2.0f, 1.0f, false},
    };
    FightCard* card = monster_[0];
    for (float speed : {1.0f, 0.4f}) {
        KWUC::sharedKWUC()->setGameSpeed(speed);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text + " cri " + std::to_string(c.t.is_cri) + " sk " + std::to_string(c.t.is_sk) +
                         " at speed " + std::to_string(speed));
            const std::size_t before = childCount(layer_.get());
            show(card, c.t);
            EXPECT_EQ(card->curHP(), 500) << "the HP is set at once";
            const std::vector<ZTNode*> numbers = childrenAtZ(layer_.get(), 200);
            ASSERT_EQ(numbers.size(), 1u);
            ZTNode* number = numbers[0];
            EXPECT_EQ(numberText(number), c.text);
            EXPECT_EQ(childCount(layer_.get()), before + (c.skillMark ? 2 : 1)) << "the skill mark";
            EXPECT_FLOAT_EQ(number->scale(), 0.1f);
            float peak = 0;
            for (int frame = 0; frame < int(0.3 * speed * 60); ++frame) {
                stepFrames(1);
                peak = std::max(peak, number->scale());
            }
            EXPECT_NEAR(peak, c.peak, 0.01f);
            advance(0.25 * speed);
            EXPECT_NEAR(number->scale(), c.settle, 0.01f);
            advance(1.2 * speed);
            EXPECT_TRUE(childrenAtZ(layer_.get(), 200).empty()) << "the number goes";
            EXPECT_EQ(childCount(layer_.get()), before) << "and so does the skill mark";
            EXPECT_FLOAT_EQ(card->HPProgress()->percentage(), 50.0f);
        }
    }
}

// The offset's arithmetic at its ends and where the cut toward zero shows;
// the draws count only by their remainders.
TEST_F(FightManNumbersTest, NumberOffsetsSpanTheirWholeRange) {
    struct Case {
        std::uint32_t r, q;
        CGPoint offset;
    };
    const Case cases[] = {
        {0, 0, {-18, -15}},
        {24, 25, {25, 38}},  // 25 × 2.12 is 53 exactly: the top offset is reached
        {25 + 24, 26 * 1000 + 25, {25, 38}},
        {0xFFFFFFFFu, 0xFFFFFFFFu, {18, 29}},  // remainders 20 and 21: 18.4 and 29.52
        {10, 7, {0, 0}},    // 0.2 and -0.16 both cut to 0
        {9, 6, {-1, -2}},   // -1.62 and -2.28 cut toward zero
        {12, 13, {3, 12}},  // 3.84 and 12.56
    };
    for (const Case& c : cases) {
        const CGPoint at = FightMan::hitNumberOffset(c.r, c.q);
        EXPECT_EQ(at.x, c.offset.x) << c.r << ", " << c.q;
        EXPECT_EQ(at.y, c.offset.y) << c.r << ", " << c.q;
    }

    // A hit takes the next two draws.
    platform::seedRandom(77);
    const std::uint32_t r = platform::random32();
    const std::uint32_t q = platform::random32();
    platform::seedRandom(77);
    FightCard* card = monster_[0];
    show(card, entry(-10));
    const std::vector<ZTNode*> numbers = childrenAtZ(layer_.get(), 200);
    ASSERT_EQ(numbers.size(), 1u);
    const CGPoint expected = FightMan::hitNumberOffset(r, q);
    EXPECT_EQ(numbers[0]->position().x, card->position().x + expected.x);
    EXPECT_EQ(numbers[0]->position().y, card->position().y + expected.y);
}

// Offsets come from the game's random draws: a seeded run places every
// number again where it was, within its range around the card.
TEST_F(FightManNumbersTest, NumberOffsetsRepeatInSeededRuns) {
    FightCard* card = monster_[1];
    // Numbers overlap: the newest one is the last child at its z order.
    const auto place = [&](const FightTarget& t) {
        show(card, t);
        const std::vector<ZTNode*> numbers = childrenAtZ(layer_.get(), 200);
        EXPECT_FALSE(numbers.empty());
        const CGPoint at = numbers.empty() ? CGPointZero : numbers.back()->position();
        return CGPointMake(at.x - card->position().x, at.y - card->position().y);
    };
    for (const FightTarget& t : {entry(-10), entry(10), entry(0)}) {
        std::vector<CGPoint> first;
        for (int run = 0; run < 2; ++run) {
            platform::seedRandom(1234);
            for (int i = 0; i < 3; ++i) {
                const CGPoint offset = place(t);
                EXPECT_TRUE(offset.x >= -18 && offset.x <= 25 && offset.y >= -15 && offset.y <= 38)
                    << offset.x << ", " << offset.y;
                if (run == 0) {
                    first.push_back(offset);
                } else {
                    EXPECT_EQ(offset.x, first[std::size_t(i)].x);
                    EXPECT_EQ(offset.y, first[std::size_t(i)].y);
                }
            }
            advance(1.7);
        }
    }
}

// Silver adds its amount, any box kind one box; nothing without "drop" or
// for kinds below 1; every node of the drop goes again.
TEST_F(FightManNumbersTest, DropsReachTheCountersAndLeaveNothingBehind) {
    struct Case {
        bool drop;
        int type;
        int id;
        long long money;
        int moneyDrops;
        int boxes;
        std::string icon;
    };
    const Case cases[] = {
        {true, 1, 75, 75, 1, 0, ""}, {true, 1, 0, 0, 1, 0, ""},          {true, 2, 9, 0, 0, 1, "GetCard_2"},
        {true, 4, 0, 0, 0, 1, "GetCard_4"}, {true, 10, 0, 0, 0, 1, "GetCard_2"}, {true, 0, 50, 0, 0, 0, ""},
        {false, 1, 50, 0, 0, 0, ""},
    };
    FightCard* card = monster_[2];
    for (const Case& c : cases) {
        SCOPED_TRACE("drop " + std::to_string(c.drop) + " type " + std::to_string(c.type));
        layer_->money = layer_->moneyDrops = layer_->boxes = 0;
        const std::size_t before = childCount(layer_.get());
        FightTarget t;
        t.drop = c.drop;
        t.drop_type = c.type;
        t.drop_id = c.id;
        FightMan::sharedFightMan()->showDropEffect(card, t);
        if (!c.icon.empty()) {
            EXPECT_GE(secondsUntil([&] { return nodeShowing(c.icon, layer_.get()) != nullptr; }, 1.0), 0)
                << "the item icon shows";
        }
        advance(2.0);
        EXPECT_EQ(layer_->money, c.money);
        EXPECT_EQ(layer_->moneyDrops, c.moneyDrops);
        EXPECT_EQ(layer_->boxes, c.boxes);
        EXPECT_EQ(childCount(layer_.get()), before);
    }

    // A scene that takes no drops still sees them fall.
    Ref<EndOnlyBattleLayer> plain = ztMake<EndOnlyBattleLayer>();
    scene_->addChild(plain.get());
    onLayer(plain.get());
    FightTarget box;
    box.drop = true;
    box.drop_type = 3;
    FightMan::sharedFightMan()->showDropEffect(card, box);
    EXPECT_GT(childCount(plain.get()), 0u);
    advance(2.0);
    EXPECT_EQ(childCount(plain.get()), 0u);
    plain->removeFromParentAndCleanup(true);
}

// "MISS": an outline, then the label, with the colour's lowest byte as red.
TEST_F(FightManNumbersTest, FightLabelIsAnOutlineUnderItsLabel) {
    FightLabel* label = FightLabel::labelWithString("MISS", 32, "TraditionellSans-Bold", 0x1bb3df);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->children(), nullptr);
    ASSERT_EQ(label->children()->count(), 2u);
    EXPECT_NE(dynamic_cast<ZTRenderTexture*>(label->children()->objectAtIndex(0)), nullptr);
    auto* text = dynamic_cast<ZTLabelTTF*>(label->children()->objectAtIndex(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text, label->strLabel());
    EXPECT_EQ(text->string(), "MISS");
    EXPECT_EQ(text->color().r, 223);
    EXPECT_EQ(text->color().g, 179);
    EXPECT_EQ(text->color().b, 27);
}
