/*
 * Turns one entry record into a button and maps the cell callbacks to its look and to a call on
 * the commander. initWithDict copies the record because showFrame reads the frame names from it
 * again on each press and release. cellHits refuses touches until setParentLayer has been called,
 * and cellTapped needs that layer visible. The commander is locked only for the length of the
 * call.
 */
#include "game/adventure/AdventureMenuItem.h"

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/WingSaber.h"

AdventureMenuItem* AdventureMenuItem::itemWithDict(const nlohmann::json& dict) {
    return ztCreate<AdventureMenuItem>(ZT_INIT(initWithDict, dict));
}

bool AdventureMenuItem::hasNews(int entryId) {
    const KWUC* state = KWUC::sharedKWUC();
    switch (entryId) {
        case 1: return state->wingSaberReward();
        case 2: return state->wingSaberFisher();
        case 3: return state->wingSaberNvwa();
        case 4: return state->wingSaberCalling();
        default: return false;
    }
}

bool AdventureMenuItem::initWithDict(const nlohmann::json& dict) {
    if (!TapCell::init()) return false;
    itemDict_ = dict;
    ui::loadSheet("AdventureArrow", "Adventure_Sheet.plist");
    adventureItem_ = ui::addSprite(this, ztJsonString(ztJsonMember(dict, "f_menu_off")), CGPointZero);
    Helper::sharedHelper()->setCS(adventureItem_->contentSize(), this);

    const int id = ztJsonInt(ztJsonMember(dict, "f_id"));
    // News is read once, while the button is built. A KWUC flag that changes later neither adds
    // nor removes the notifier, so the button has to be built again to show it.
    if (hasNews(id)) {
        WingSaber* saber = WingSaber::loadWingSaber();
        // hasNews is true only for ids 1 to 4, so the default branch here can only be entry 4.
        switch (id) {
            case 1: saber->fromReward(0); break;
            case 2: saber->fromFisher(0); break;
            case 3: saber->fromNvWa(0); break;
            default: saber->fromCalling(0); break;
        }
        addChild(saber, WingSaber::kZOrder);
    }
    return true;
}

bool AdventureMenuItem::cellHits(ZTTouch* touch) {
    if (!parentLayer_ || !adventureItem_) return false;
    const CGPoint local = adventureItem_->convertTouchToNodeSpace(touch);
    const CGSize size = adventureItem_->contentSize();
    // The test runs in the sprite's own space with both edges excluded: at width 100, x = 0 and x
    // = 100 miss while 1 and 99 hit.
    const bool onButton = local.x > 0 && local.x < size.width && local.y > 0 && local.y < size.height;
    return onButton && parentLayer_->windowHolds(touch);
}

void AdventureMenuItem::showFrame(const char* key) {
    ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
    const std::string frame = ztJsonString(ztJsonMember(itemDict_, key));
    // An unknown frame name leaves the frame already shown in place.
    if (cache->checkSpriteFrameByName(frame)) adventureItem_->setDisplayFrame(cache->spriteFrameByName(frame));
}

void AdventureMenuItem::cellPressed() {
    showFrame("f_menu_on");
    // Ends a release bounce that is still running, which would otherwise change the scale at the
    // same time as the shrink.
    adventureItem_->stopAllActions();
    adventureItem_->runAction(ZTScaleTo::actionWithDuration(0.1f, kPressedScale));
}

void AdventureMenuItem::cellTapped() {
    if (!parentLayer_ || !parentLayer_->isVisible()) return;
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<AdventureMenuCommander*>(commander.get())) receiver->adventureItemClick(this);
}

void AdventureMenuItem::cellReleased() {
    adventureItem_->stopAllActions();
    adventureItem_->runAction(ZTSequence::actions(
        {ZTScaleTo::actionWithDuration(0.08f, 1.1f), ZTScaleTo::actionWithDuration(0.05f, 1.0f)}));
    showFrame("f_menu_off");
}
