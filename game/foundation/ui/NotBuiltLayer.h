#pragma once
// What a screen that does not exist yet shows in its place: a dark layer with
// the screen's name and the words "not built yet", centred. The name is kept
// (screenName) and the label's text is the tests' way to see which screen a
// route asked for. It takes no touches: whatever lies under it stays usable.

#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTScene.h"

class NotBuiltLayer : public ZTLayerColor {
    ZT_CLASS(NotBuiltLayer)
public:
    // The layer for `name`, covering the window, autoreleased.
    static NotBuiltLayer* layerWithName(const std::string& name);
    // A scene holding only that layer, autoreleased.
    static ZTScene* sceneWithName(const std::string& name);

    virtual bool initWithName(const std::string& name);
    const std::string& screenName() const { return name_; }

    // The label's text: "<name> — not built yet".
    static std::string captionFor(const std::string& name);

private:
    std::string name_;
};
