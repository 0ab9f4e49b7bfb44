/*
 * Sends the tapped card's id to be dissolved and, on the reply, shows the essence gained and hands
 * the payload to SalePageBase, which also runs the list.
 */
#include "game/cultivation/ZeroLayer.h"

#include <fmt/format.h>

#include "game/cards/HeroNavBar.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"

ZeroLayer* ZeroLayer::layer() { return ztCreate<ZeroLayer>(ZT_INIT(init)); }

ZeroLayer::ZeroLayer()
    : SalePageBase(kEndpoint, PagedList::Options{}, HeroNavBar::kZero, RoleCardList::kDissolve, "ZeroLayer") {}

bool ZeroLayer::init() { return initPage(); }

void ZeroLayer::rCLZeroClick(RoleCardList* row) {
    // While an action runs a second tap is dropped, so one card is not sent twice.
    if (isDoing_ || !row || row->isLocked()) return;
    sendAction(this, kSplitPath, {{"split", ztJsonString(ztJsonMember(*row->itemDict(), "f_player_card_id"))}},
               &ZeroLayer::requestFinished, "split");
}

void ZeroLayer::requestFinished(const nlohmann::json& payload) {
    showDoneAlert(fmt::format(kDoneText, ztJsonInt(ztJsonMember(payload, "f_get_ucard_blocks"))));
    SoundController::sharedSoundController()->upgradeSound();
    keepEssence(payload, true);
}

// The record is not needed: the list is loaded afresh.
void ZeroLayer::lockCard(const nlohmann::json&) { paged_.filterLoad("0"); }
