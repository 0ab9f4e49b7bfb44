// Where a script's tapText lands (app::tapPoint) on a running scene of the
// director: a button that a bar drawn over it would take the touch from is
// covered, as a finger there would open what the bar holds; what lets
// touches through (a toast that does not swallow, a hidden bar, a disabled
// menu, a dimmer's hole, a field's text on its backdrop, the button's own
// label) covers nothing; of two buttons that show the
// same text, the one a finger reaches is tapped, and of several a finger
// reaches, the one the next frame draws last.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/SceneTree.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "engine/render/nodes/ZTClippingNode.h"
#include "tests/engine/render/SceneFixture.h"

namespace {

class TapPointTest : public SceneTest {
public:
    ZTScene* scene() const { return scene_; }

    // A menu of buttons that show the texts, at the GL points, on the page.
    ZTMenu* addButtons(ZTNode* parent, const std::vector<std::pair<std::string, CGPoint>>& buttons, int z = 0,
                       int priority = kZTMenuHandlerPriority) {
        ZTMenu* menu = ZTMenu::menuWithItems({});
        menu->setPosition(CGPointZero);
        for (const auto& [text, at] : buttons) {
            ZTMenuItemLabel* item = ZTMenuItemLabel::itemWithLabel(ZTLabelTTF::labelWithString(text, "Helvetica", 16));
            item->setPosition(at);
            menu->addChild(item);
        }
        menu->setHandlerPriority(priority);
        parent->addChild(menu, z);
        return menu;
    }

    // A layer with a coloured box (x, y, width, height in GL points), taking
    // touches one by one at the priority, swallowing them or not.
    ZTLayer* addPanel(CGRect box, int priority, bool swallow, int z) {
        ZTLayer* panel = ZTLayer::node();
        ZTLayerColor* picture =
            ZTLayerColor::layerWithColor(ztColor4B{90, 60, 40, 255}, box.size.width, box.size.height);
        picture->setPosition(box.origin);
        panel->addChild(picture);
        panel->enableOneByOneTouches(priority, swallow);
        scene_->addChild(panel, z);
        return panel;
    }

protected:
    std::optional<CGPoint> tapText(const std::string& text, std::string* why = nullptr) {
        return app::tapPoint(scene_, app::Shown::Text, text, why);
    }
};

TEST_F(TapPointTest, AButtonUnderASwallowingBarIsCoveredAndTheLineSaysByWhat) {
    addButtons(scene_, {{"四", CGPointMake(160, 100)}, {"五", CGPointMake(160, 25)}});
    // The bottom bar: 50 points high over the list, asked before the list's buttons.
    addPanel(CGRectMake(0, 0, 320, 50), -137, true, 20);
    stepFrames(1);

    std::string why;
    EXPECT_EQ(tapText("五", &why), std::nullopt);
    EXPECT_NE(why.find("1 node(s) on the screen show the text \"五\", each covered: at (160, 455) ZTLayer (its "
                       "ZTLayerColor) takes the touch first"),
              std::string::npos)
        << why;
    const std::optional<CGPoint> four = tapText("四");
    ASSERT_TRUE(four);
    EXPECT_FLOAT_EQ(four->x, 160);
    EXPECT_FLOAT_EQ(four->y, 380);
}

TEST_F(TapPointTest, WhatLetsTheTouchThroughCoversNothing) {
    const struct {
        const char* name;
        void (*cover)(TapPointTest&);
    } cases[] = {
        {"a toast over it that claims without swallowing",
         [](TapPointTest& t) { t.addPanel(CGRectMake(100, 60, 120, 80), -128, false, 30); }},
        {"a hidden bar",
         [](TapPointTest& t) { t.addPanel(CGRectMake(0, 60, 320, 80), -137, true, 20)->setVisible(false); }},
        {"a disabled menu over it",
         [](TapPointTest& t) {
             ZTMenu* menu = t.addButtons(t.scene(), {{"盖住", CGPointMake(160, 100)}}, 30, -140);
             menu->setEnabled(false);
         }},
        {"a button of a menu over it that is disabled",
         [](TapPointTest& t) {
             ZTMenu* menu = t.addButtons(t.scene(), {{"盖住", CGPointMake(160, 100)}}, 30, -140);
             dynamic_cast<ZTMenuItem*>(menu->children()->objectAtIndex(0))->setIsEnabled(false);
         }},
        {"a dimmer over the screen with a hole over the button (a lesson of the tutorial)",
         [](TapPointTest& t) {
             ZTLayer* lesson = t.addPanel(CGRectMake(0, 0, 0, 0), -157, true, 40);
             ZTLayerColor* hole = ZTLayerColor::layerWithColor(ztColor4B{255, 255, 255, 255}, 120, 40);
             hole->setPosition(CGPointMake(100, 80));
             ZTClippingNode* clipper = ZTClippingNode::clippingNodeWithStencil(hole);
             clipper->setInverted(true);
             clipper->addChild(ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 120}, 320, 480));
             lesson->addChild(clipper);
         }},
        {"the text of a field whose backdrop it is, wholly on it",
         [](TapPointTest& t) {
             ZTLayer* field = t.addPanel(CGRectMake(0, 0, 0, 0), -131, true, 30);
             ZTLabelTTF* text = ZTLabelTTF::labelWithString("i", "Helvetica", 8);
             text->setPosition(CGPointMake(160, 100));
             field->addChild(text);
         }},
        {"the button's own label",
         [](TapPointTest& t) {
             auto* item = dynamic_cast<ZTNode*>(t.scene()->getChildByTag(7)->children()->objectAtIndex(0));
             item->addChild(ZTLabelTTF::labelWithString("新", "Helvetica", 10), 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildrenWithCleanup(true);
        addButtons(scene_, {{"四", CGPointMake(160, 100)}})->setTag(7);
        c.cover(*this);
        stepFrames(1);
        std::string why;
        const std::optional<CGPoint> four = tapText("四", &why);
        ASSERT_TRUE(four) << why;
        EXPECT_FLOAT_EQ(four->y, 380);
    }
}

TEST_F(TapPointTest, OfTwoButtonsShowingTheTextTheOneAFingerReachesIsTapped) {
    // The lower button is drawn on top but lies under the bar; the upper one is free.
    addButtons(scene_, {{"五", CGPointMake(160, 200)}});
    addButtons(scene_, {{"五", CGPointMake(160, 25)}}, 5);
    addPanel(CGRectMake(0, 0, 320, 50), -137, true, 20);
    stepFrames(1);
    std::string why;
    const std::optional<CGPoint> five = tapText("五", &why);
    ASSERT_TRUE(five) << why;
    EXPECT_FLOAT_EQ(five->y, 280);
}

TEST_F(TapPointTest, OfButtonsShowingTheTextTheOneTheNextFrameDrawsLastIsTapped) {
    // Three buttons of equal z; the first was hidden while a frame drew the
    // others (it keeps its order of arrival, theirs went back to 0) and is
    // shown again before the next frame. That frame draws them in the order
    // they stand, the third last.
    ZTMenu* first = addButtons(scene_, {{"五", CGPointMake(160, 100)}});
    addButtons(scene_, {{"五", CGPointMake(160, 200)}});
    addButtons(scene_, {{"五", CGPointMake(160, 300)}});
    first->setVisible(false);
    stepFrames(1);
    first->setVisible(true);
    std::string why;
    const std::optional<CGPoint> five = tapText("五", &why);
    ASSERT_TRUE(five) << why;
    EXPECT_FLOAT_EQ(five->y, 180);

    // Once more after that frame, and after a sort that puts the first one last.
    stepFrames(1);
    EXPECT_FLOAT_EQ(tapText("五").value_or(CGPointZero).y, 180);
    first->setZOrder(0);
    EXPECT_FLOAT_EQ(tapText("五").value_or(CGPointZero).y, 380);
}

}  // namespace
