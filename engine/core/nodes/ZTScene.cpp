#include "engine/core/nodes/ZTScene.h"

#include "engine/core/director/ZTDirector.h"

ZTScene* ZTScene::scene() { return ztCreate<ZTScene>(ZT_INIT(init)); }


bool ZTScene::init() {
    if (!ZTNode::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    // Not through setAnchorPoint: a scene keeps its size on every device.
    setAnchorPointKeepingSize(CGPointMake(0.5f, 0.5f));
    setContentSize(ZTDirector::sharedDirector()->winSize());
    return true;
}
