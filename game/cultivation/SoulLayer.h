#pragma once
// SoulLayer: the soul page, the barracks' fourth tab (HeroNavBar, tab 3,
// which shows the player's essence and the check box "召唤优先使用精元",
// unticked on each visit). It lists the cards whose souls the player
// collects ("blocks/list"), each row with its souls against the need
// ("魂魄：%d/%d") and the most essence that may stand in for missing souls
// ("可使用精元：%d").
//
// A row is complete when its souls plus the usable essence (the smaller of
// its "f_use_jingyuan" and the player's essence, KWUC userUBlocks) reach its
// "f_need_blocks"; an incomplete row carries the not-complete mark and its
// summon refuses with the toast "魂魄未集齐". A complete row's summon sends
// "blocks/unite" at once: the card's static id and "type" "1" with the check
// box ticked, "" without.
//
// On the reply: the alert "召唤成功!", the upgrade sound, the bar's essence
// rolled down to "f_ucard_blocks" over 2.5 s (KWUC userUBlocks) and the
// player's row of the game database given it; confirming the alert asks for
// the same page again. The rest as SalePageBase.h says.

#include <nlohmann/json.hpp>

#include "game/cultivation/SalePageBase.h"

class SoulLayer : public SalePageBase {
    ZT_CLASS(SoulLayer)

public:
    static constexpr const char* kEndpoint = "blocks/list";
    static constexpr const char* kUnitePath = "blocks/unite";
    static constexpr const char* kDoneText = "召唤成功!";
    static constexpr const char* kShortText = "魂魄未集齐";

    static SoulLayer* layer();
    bool init() override;

    // Whether the souls of a record and the player's essence make the card.
    static bool isTogether(const nlohmann::json& record, int essence);

    // The row's summon button.
    void rCLCallingClick(RoleCardList* row) override;
    void requestFinished(const nlohmann::json& payload);
    // The not-complete marks of the rows.
    void setCardTag() override;

protected:
    SoulLayer();
    ~SoulLayer() override = default;
};
