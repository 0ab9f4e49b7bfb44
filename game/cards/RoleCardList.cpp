#include "game/cards/RoleCardList.h"

#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"

RoleCardList* RoleCardList::itemWithDict(CardRecordRef record, int type, VKScrollView* layer, ZTObject* commander) {
    return ztCreate<RoleCardList>(ZT_INIT(initWithDict, std::move(record), type, layer, commander));
}

RoleCardList* RoleCardList::itemWithDict(const nlohmann::json& record, int type, VKScrollView* layer,
                                         ZTObject* commander) {
    return itemWithDict(std::make_shared<nlohmann::json>(record), type, layer, commander);
}

RoleCardList::~RoleCardList() = default;

bool RoleCardList::initWithDict(CardRecordRef record, int type, VKScrollView* layer, ZTObject* commander) {
    if (!TapCell::init()) return false;
    parentLayer_ = layer;
    parentCommander_ = commander;
    itemDict_ = record ? std::move(record) : std::make_shared<nlohmann::json>(nlohmann::json::object());
    funType_ = type;
    return true;
}

void RoleCardList::setSelected(bool selected) { isSelected_ = selected; }
void RoleCardList::setShowLP(bool shown) { isShowLp_ = shown; }
void RoleCardList::setShowUsed(bool shown) { isShowUsed_ = shown; }
void RoleCardList::setLocked(bool locked) { isLocked_ = locked; }
void RoleCardList::setLevelEnough(bool enough) { isLevelEnough_ = enough; }
void RoleCardList::setLevelNotEnoughTag(bool notEnough) { isLevelNotEnough_ = notEnough; }
void RoleCardList::setNotTogether(bool notTogether) { isNotTogether_ = notTogether; }
void RoleCardList::setIsFriend(bool /*isFriend*/) {}
void RoleCardList::setShowXianYuan(bool /*shown*/) {}
void RoleCardList::setSendEnergy() {}
void RoleCardList::showMasterAndSlave() {}

int RoleCardList::hitPointsOf(const nlohmann::json& /*record*/) { return 0; }
int RoleCardList::attackOf(const nlohmann::json& /*record*/) { return 0; }
RoleCardList::Worth RoleCardList::salePriceOf(const nlohmann::json& /*record*/, int /*userCamp*/) { return {}; }
RoleCardList::Worth RoleCardList::experienceOf(const nlohmann::json& /*record*/, int /*userCamp*/) { return {}; }

ZTMenu* RoleCardList::buttonMenu(const std::string& /*callBack*/) const { return nullptr; }

void RoleCardList::zeroButtonClick(ZTObject* /*sender*/) {}
void RoleCardList::callingButtonClick(ZTObject* /*sender*/) {}
void RoleCardList::levelUpButtonClick(ZTObject* /*sender*/) {}
void RoleCardList::snsButtonClick(ZTObject* /*sender*/) {}
void RoleCardList::noFriendClick(ZTObject* /*sender*/) {}
void RoleCardList::yesFriendClick(ZTObject* /*sender*/) {}
void RoleCardList::addFriendClick(ZTObject* /*sender*/) {}
void RoleCardList::avengeClick(ZTObject* /*sender*/) {}

bool RoleCardList::cellHits(ZTTouch* /*touch*/) { return false; }
void RoleCardList::cellPressed() {}
void RoleCardList::cellTapped() {}
void RoleCardList::cellReleased() {}
