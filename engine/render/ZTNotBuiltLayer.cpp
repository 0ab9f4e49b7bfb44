/*
 * Builds a placeholder screen: a dark opaque layer with one centred line of text saying that the
 * named screen is not built yet, either on its own or already placed in a scene.
 */
#include "engine/render/ZTNotBuiltLayer.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/render/ZTLabelTTF.h"

ZTNotBuiltLayer* ZTNotBuiltLayer::layerWithName(const std::string& name) {
    return ztCreate<ZTNotBuiltLayer>(ZT_INIT(initWithName, name));
}

ZTScene* ZTNotBuiltLayer::sceneWithName(const std::string& name) {
    ZTScene* scene = ZTScene::node();
    if (scene == nullptr) return nullptr;
    // A layer that could not be made still leaves the caller a valid, empty scene.
    if (ZTNotBuiltLayer* layer = layerWithName(name)) scene->addChild(layer);
    return scene;
}

std::string ZTNotBuiltLayer::captionFor(const std::string& name) { return name + " — not built yet"; }

bool ZTNotBuiltLayer::initWithName(const std::string& name) {
    if (!ZTLayerColor::initWithColor(ztColor4B{24, 24, 32, 255})) return false;
    name_ = name;
    const CGSize size = contentSize();
    if (ZTLabelTTF* label = ZTLabelTTF::labelWithString(captionFor(name), "Helvetica", 16)) {
        label->setPosition(CGPoint{size.width / 2, size.height / 2});
        addChild(label);
    }
    return true;
}
