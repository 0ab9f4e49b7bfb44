/*
 * Decides from a row's record and the player's essence whether a summon may be sent. setCardTag
 * keeps that decision as a mark on the incomplete rows, and rCLCallingClick reads the mark instead
 * of working it out again, so the marks have to be in place before a row is tapped.
 */
#include "game/cultivation/SoulLayer.h"

#include <algorithm>
#include <cstdint>

#include "game/cards/HeroNavBar.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"

SoulLayer* SoulLayer::layer() { return ztCreate<SoulLayer>(ZT_INIT(init)); }

SoulLayer::SoulLayer()
    : SalePageBase(kEndpoint, PagedList::Options{}, HeroNavBar::kSoul, RoleCardList::kSoul, "SoulLayer") {}

bool SoulLayer::init() { return initPage(); }

bool SoulLayer::isTogether(const nlohmann::json& record, int essence) {
    const int usable = std::min(ztJsonInt(ztJsonMember(record, "f_use_jingyuan")), essence);
    // With f_use_jingyuan 30, essence 20 and 45 souls against a need of 60, usable is 20 and 20 +
    // 45 = 65 is enough. The 64-bit sum keeps two large figures from overflowing.
    return std::int64_t{usable} + ztJsonInt(ztJsonMember(record, "f_blocks")) >=
           ztJsonInt(ztJsonMember(record, "f_need_blocks"));
}

void SoulLayer::setCardTag() {
    const int essence = KWUC::sharedKWUC()->userUBlocks();
    for (const Ref<RoleCardList>& row : itemList_) {
        if (!isTogether(*row->itemDict(), essence)) row->setNotTogether(true);
    }
}

void SoulLayer::rCLCallingClick(RoleCardList* row) {
    if (isDoing_ || !row) return;
    if (row->isNotTogether()) {
        FoundationUI::shared().showToast(kShortText, requestLayer());
        return;
    }
    const bool essenceFirst = heroNavBar_ && heroNavBar_->isSelected();
    sendAction(this, kUnitePath,
               {{"unite", ztJsonString(ztJsonMember(*row->itemDict(), "f_system_card_id"))},
                {"type", essenceFirst ? "1" : ""}},
               &SoulLayer::requestFinished, "unite");
}

void SoulLayer::requestFinished(const nlohmann::json& payload) {
    showDoneAlert(kDoneText);
    SoundController::sharedSoundController()->upgradeSound();
    keepEssence(payload, false);
}
