#include <gtest/gtest.h>

#include "engine/render/labels/ZTLabelTTF.h"
#include "game/foundation/ui/NotBuiltLayer.h"
#include "tests/engine/render/SceneFixture.h"

namespace {

using NotBuiltLayerTest = SceneTest;

// The scene names the screen it stands for, covers the window and leaves the
// touches to whatever lies under it.
TEST_F(NotBuiltLayerTest, NamesTheScreenAndCoversTheWindow) {
    ZTScene* scene = NotBuiltLayer::sceneWithName("ShopLayer");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->children()->count(), 1u);
    auto* layer = dynamic_cast<NotBuiltLayer*>(scene->children()->objectAtIndex(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->screenName(), "ShopLayer");
    EXPECT_EQ(layer->contentSize().width, 320);
    EXPECT_EQ(layer->contentSize().height, 480);
    EXPECT_FALSE(layer->isTouchEnabled());
    ASSERT_EQ(layer->children()->count(), 1u);
    auto* label = dynamic_cast<ZTLabelTTF*>(layer->children()->objectAtIndex(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "ShopLayer — not built yet");
    EXPECT_EQ(label->position().x, 160);
    EXPECT_EQ(label->position().y, 240);
}

}  // namespace
