/*
 * Builds a battle background as a node with up to two frames of one sheet stacked in it. The name,
 * given or taken from KWUC, is resolved to a sheet whose frames must be cached before the parts
 * are looked up. An unresolved name or a missing upper frame still succeeds, leaving the node
 * without parts.
 */
#include "game/battle/SceneBG.h"

#include <optional>

#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "game/battle/StageMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "platform/fs/Folders.h"

namespace {

// A part of the background from its frame, drawn without smoothing; null when
// the frame is missing.
ZTSprite* part(const std::string& frame) {
    ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!cache->checkSpriteFrameByName(frame)) return nullptr;
    ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(frame);
    // The setting belongs to the texture, so it reaches other sprites drawn from the same one.
    if (sprite && sprite->texture()) sprite->texture()->setAliasTexParameters();
    return sprite;
}

}  // namespace

bool SceneBG::init() { return initWithName(KWUC::sharedKWUC()->fightBG()); }

SceneBG* SceneBG::nodeWithName(const std::string& name) { return ztCreate<SceneBG>(ZT_INIT(initWithName, name)); }

bool SceneBG::initWithName(const std::string& name) {
    if (!ZTNode::init()) return false;
    const std::optional<StagePaths> paths = StagePaths::fromName(name);
    if (!paths) return true;
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
        paths->sheet(platform::cachesFolder()).string());
    upper_ = part(paths->leaf + "_01");
    if (!upper_) return true;
    lower_ = part(paths->leaf + "_02");

    Helper* helper = Helper::sharedHelper();
    const CGSize upperSize = upper_->contentSize();
    if (lower_) {
        const CGSize lowerSize = lower_->contentSize();
        helper->setCS(CGSizeMake(upperSize.width, upperSize.height + lowerSize.height), this);
    } else {
        helper->setCS(upperSize, this);
    }
    // The parts are centred on x = 0; the upper part hangs from the node's top edge.
    const bool lowResolution = helper->isiPhone() || (helper->isiPad() && !helper->isIOS7());
    const float f = lowResolution ? 0.25f : 0.5f;
    // Reads the height back, so setCS has to come first. If 400 and 300 are kept as passed, 0.5
    // gives y = 500 and 0.25 gives 600.
    upper_->setPosition(CGPointMake(0, contentSize().height - upperSize.height * f));
    addChild(upper_);
    if (lower_) {
        // The extra 1 lifts the part: at height 300, y is 151.
        lower_->setPosition(CGPointMake(0, lower_->contentSize().height * 0.5f + 1));
        addChild(lower_);
    }
    return true;
}
