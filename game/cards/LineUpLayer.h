#pragma once
// LineUpLayer: the last screen before every battle. It shows the coming
// fight's team as battle cards (FightCard) on a grid of six places, lets the
// player rearrange them by dragging one card onto another, asks the server
// once more whether the stage may be fought (stage fights only), writes the
// team into KWUC (teamString for the fight request, teamArr for the battle
// scene), has the stage background made ready (StageMan) and then replaces
// the whole scene with the battle scene (ScreenServices battleScene).
//
// The root scene builds it under "LineUpLayer"; the fight's game mode is in
// KWUC gameMode (4: PvP) and the stage in KWUC gameSubStage. The team comes
// from "pve/getteam" or "pvp/getteam" without a wait overlay; the places stay
// empty until it arrives. The start button checks the stage with
// "BeforeFight/checkpve" (the button stays disabled while the check is out; a
// refusal shows the server's text as a toast), or in PvP goes straight to the
// hand-over. The hand-over happens once: a second start does nothing, unless
// the background could not be made ready, which closes the wait overlay,
// shows the network alert and lets the player start again.
//
// A card dropped so that a place point other than its own lies in its drop
// rectangle changes places with the card of that place (hidden cards of empty
// places included); otherwise it glides home. The two cards also change
// places in lineUpCardList and cardLabelList, so a card and its level label
// share one index.
//
// The cards and labels are children of the screen and are also kept in the
// two lists; they live as long as the screen (or until cleanLineList).
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "game/battle/FightCard.h"
#include "game/battle/StageMan.h"

class ZTMenuItemImage;

class LineUpLayer : public ZTLayer,
                    public FightCardClickReceiver,
                    public FightCardClickMoveReceiver,
                    public FightCardClickEndReceiver,
                    public StageReceiver {
    ZT_CLASS(LineUpLayer)

public:
    static constexpr const char* kPageName = "LineUpLayer";
    static constexpr const char* kSheet = "PveLineUpSprite_PveLineUpSheet.plist";
    // The game mode of a fight against another player.
    static constexpr int kPvpMode = 4;
    // The player card id that marks the assisting friend's card.
    static constexpr int kFriendCardId = 1;
    // Battle cards stand at this scale on the grid.
    static constexpr float kCardScale = 0.63f;
    // A card glides home or to its new place at this many points per second.
    static constexpr float kGlideSpeed = 600;

    // The offset of a place (1 to 6) from the centre on a screen whose grid
    // is raised by `up`; nothing for any other order.
    static std::optional<CGPoint> placeOffset(int order, float up);

    bool init() override;

    // Asks for the fight's team.
    void loadPage();
    // The team's reply: the cards on their places.
    void layOutTeam(const nlohmann::json& reply);
    // The start button: the stage check, or in PvP the hand-over at once.
    void startFight(ZTObject* sender);
    // The check's reply: a refusal ("f_ret" "0") is a toast, anything else the hand-over.
    void checkFinished(const nlohmann::json& reply);
    // A team or check request that failed (after its alert): the start button works again.
    void requestFailed();
    // The team into KWUC, the wait overlay, the background, the release of other art.
    void goToFight();
    // The return button: back to the list that led here.
    void returnLayer(ZTObject* sender);
    // Removes every line-up card and label and empties both lists.
    void cleanLineList();

    // StageMan's call-backs.
    void enterStage(StageMan* loader) override;
    void stageFailed(StageMan* loader) override;

    // FightCard's call-backs: only the end of a drag decides anything.
    void fightCardClick(FightCard* card) override;
    void fightCardClickMove(FightCard* card) override;
    void fightCardClickEnd(FightCard* card) override;

    // The drop rectangle of a card where it stands.
    static CGRect dropRect(const FightCard* card);

    const std::vector<Ref<FightCard>>& lineUpCardList() const { return lineUpCardList_; }
    const std::vector<Ref<ZTLabelTTF>>& cardLabelList() const { return cardLabelList_; }
    ZTMenuItemImage* fightMenuItem() const { return fightMenuItem_; }
    bool isFight() const { return isFight_; }
    float winSizeHUp() const { return winSizeHUp_; }
    float winSizeHDown() const { return winSizeHDown_; }

protected:
    ~LineUpLayer() override;

private:
    // Where the requests' alerts and the check's overlay go: the root scene's
    // layer, else (a screen shown alone) the screen itself.
    ZTNode* requestLayer();
    bool isPvp() const;
    CGPoint centre() const { return CGPointMake(winSizeW_, winSizeH_); }
    // Starts a glide of the card to its place point, measured from `from`.
    static void glide(FightCard* mover, CGPoint from);

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float winSizeHUp_ = 0;
    float winSizeHDown_ = 0;
    // A child of the screen's start menu: lives as long as the screen.
    ZTMenuItemImage* fightMenuItem_ = nullptr;
    bool isFight_ = false;
    std::vector<Ref<FightCard>> lineUpCardList_;
    std::vector<Ref<ZTLabelTTF>> cardLabelList_;
};
