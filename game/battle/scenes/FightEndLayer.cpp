#include "game/battle/scenes/FightEndLayer.h"

#include "engine/core/nodes/ZTScene.h"
#include "game/cards/CardView.h"

ZTScene* FightEndLayer::scene() {
    ZTScene* scene = ZTScene::node();
    if (FightEndLayer* layer = FightEndLayer::node()) scene->addChild(layer);
    return scene;
}

FightEndLayer::~FightEndLayer() = default;

bool FightEndLayer::init() { return ZTLayer::init(); }
void FightEndLayer::onEnter() { ZTLayer::onEnter(); }
void FightEndLayer::onExit() { ZTLayer::onExit(); }
void FightEndLayer::makeExpLayer() {}
void FightEndLayer::makeFriendLayer() {}
void FightEndLayer::makePrizeBGLayer() {}
void FightEndLayer::makeLevelUpLayer() {}
void FightEndLayer::makePrizeLayer() {}
void FightEndLayer::fadeInCard() {}
void FightEndLayer::getPlayerBase() {}
void FightEndLayer::updatePlayerData(const nlohmann::json&) {}
void FightEndLayer::requestFailed() {}
void FightEndLayer::closeClick(ZTObject*) {}
void FightEndLayer::againClick(ZTObject*) {}
void FightEndLayer::autoFightClick(ZTObject*) {}
void FightEndLayer::goToShop(ZTObject*) {}
void FightEndLayer::returnListLayer() {}
void FightEndLayer::cleanPrizeList() { prizeList_.clear(); }
bool FightEndLayer::ztTouchBegan(ZTTouch*, ZTEvent*) { return false; }
