#include "engine/core/nodes/ZTScene.h"

#include "engine/core/director/ZTDirector.h"

ZTScene* ZTScene::scene() { return ztCreate<ZTScene>(&ZTScene::init); }

ZTScene* ZTScene::node() { return ztCreate<ZTScene>(&ZTScene::init); }

bool ZTScene::init() {
    if (!ZTNode::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    // Stored directly; setContentSize computes the anchor in points.
    anchorPoint_ = CGPointMake(0.5f, 0.5f);
    setContentSize(ZTDirector::sharedDirector()->winSize());
    return true;
}
