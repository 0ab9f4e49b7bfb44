/*
 * Builds a placeholder layer whose label text comes from captionFor, and can wrap that layer in a
 * scene of its own; both factories go through initWithName.
 */
#include "game/foundation/ui/NotBuiltLayer.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "game/foundation/ui/ScreenKit.h"

NotBuiltLayer* NotBuiltLayer::layerWithName(const std::string& name) {
    return ztCreate<NotBuiltLayer>(ZT_INIT(initWithName, name));
}

ZTScene* NotBuiltLayer::sceneWithName(const std::string& name) {
    ZTScene* scene = ZTScene::node();
    if (scene == nullptr) return nullptr;
    // When the layer cannot be made the caller still gets a scene, just an empty one.
    if (NotBuiltLayer* layer = layerWithName(name)) scene->addChild(layer);
    return scene;
}

std::string NotBuiltLayer::captionFor(const std::string& name) { return name + " — not built yet"; }

bool NotBuiltLayer::initWithName(const std::string& name) {
    if (!ZTLayerColor::initWithColor(ztColor4B{24, 24, 32, 255})) return false;
    name_ = name;
    const CGSize size = contentSize();
    ui::addLabel(this, captionFor(name), {.font = "Helvetica", .size = 16}, CGPoint{size.width / 2, size.height / 2});
    return true;
}
