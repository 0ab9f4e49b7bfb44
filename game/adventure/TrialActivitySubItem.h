#pragma once
// TrialActivitySubItem: one row of the activity stages
// (TrialActivitySubLayer): the stage row of TrialSubItem (badge, a smaller
// name, drop caption, drop slots, touches) with the required player level
// among its figures on the right, in one of three variants:
//  - plain: the level at (48, -0.5), the energy cost and the attempts left
//    today under it, as the trial stages show them;
//  - free attempts ("f_free_time" 1 or more): the energy and attempts lines
//    hidden, the level in the middle (48, -12.5) and "今日免费N次" under it;
//  - trial points ("f_free_time" below 1, "f_need_pve_score" 1 or more): the
//    attempts line hidden, the trial-points icon and ": N" in its place.
// Free attempts win over trial points. The level shown is the record's
// "f_need_level" (the server's figure, SqlMan).

#include "game/adventure/TrialSubItem.h"

class TrialActivitySubItem : public TrialSubItem {
    ZT_CLASS(TrialActivitySubItem)

public:
    enum class Variant { Plain, FreeAttempts, TrialPoints };
    static Variant variantOf(const nlohmann::json& record);

    // A new row of the activity stage record telling the screen of its taps (autoreleased).
    static TrialActivitySubItem* itemWithDict(const nlohmann::json& record, ZTObject* commander);
    bool initWithActivityStage(const nlohmann::json& record, ZTObject* commander);

    Variant variant() const { return variant_; }
    ZTLabelTTF* levelLabel() const { return levelLabel_; }
    // The free attempts or the trial points; null in the plain variant.
    ZTLabelTTF* variantLabel() const { return variantLabel_; }
    // The trial-points icon; null but in that variant.
    ZTSprite* pveScoreIcon() const { return pveScoreIcon_; }

protected:
    ~TrialActivitySubItem() override = default;

private:
    Variant variant_ = Variant::Plain;
    ZTLabelTTF* levelLabel_ = nullptr;    // a child
    ZTLabelTTF* variantLabel_ = nullptr;  // a child
    ZTSprite* pveScoreIcon_ = nullptr;    // a child
};
