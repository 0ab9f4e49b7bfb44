#pragma once
// TrialSubItem: one row of the stage list (TrialSubLayer). Relative to the
// row's centre: the cleared badge at (69, 22), the stage's name at (-22, 22),
// the drop caption under it, the energy cost and today's attempts left on
// the right, and four drop slots along the bottom at x -83, -51, -19 and 13.
// A slot's mask shows only when a drop fills it; each drop is its icon
// (MiniCard) at 0.55, over the masks. A row shows at most four drops: a
// longer drop list keeps its first four (there is no slot for more).
// Touches as every trial row (TrialRow.h). The activity stage row
// (TrialActivitySubItem) is this row with its own figures on the right.

#include "game/adventure/TrialRow.h"

class ZTLabelTTF;

class TrialSubItem : public TrialRow {
    ZT_CLASS(TrialSubItem)

public:
    static constexpr std::size_t kDropSlots = 4;
    static constexpr float kDropScale = 0.55f;
    static constexpr const char* kDropCaption = "有几率获得以下卡牌或物品：";

    // The centre of drop slot i (0 to 3) in the row.
    static CGPoint dropSlot(std::size_t i);

    // A new row of the stage record (autoreleased).
    static TrialSubItem* itemWithDict(const nlohmann::json& record);
    bool initWithStage(const nlohmann::json& record);

    // The icons of the record's "f_drop", one per slot from the first.
    void showDrop(const nlohmann::json& drops);

    ZTSprite* stageDropBg(std::size_t i) const { return stageDropBg_[i]; }
    const std::vector<ZTNode*>& dropIcons() const { return dropIcons_; }

    ZTLabelTTF* energyLabel() const { return energyLabel_; }
    ZTLabelTTF* attemptsLabel() const { return attemptsLabel_; }

protected:
    ~TrialSubItem() override = default;

    // The row with the stage's name at that size.
    bool initStageRow(const nlohmann::json& record, float nameSize);
    // A figure on the right: size 9, right-aligned in a box of 100 x 30.
    ZTLabelTTF* addFigure(const std::string& text, CGPoint at);

    ZTLabelTTF* energyLabel_ = nullptr;    // a child
    ZTLabelTTF* attemptsLabel_ = nullptr;  // a child

private:
    ZTSprite* stageDropBg_[kDropSlots] = {nullptr, nullptr, nullptr, nullptr};  // children
    std::vector<ZTNode*> dropIcons_;                                             // children
};
