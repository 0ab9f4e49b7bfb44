#pragma once
// RebornLayer: the rebirth page of the adventure hub. A rebirth takes five
// rounds; in each the player offers up to five own cards, chosen in the
// mini-card picker (MiniRoleCard, reincarnation mode, opened on KWUC
// parentLayer, the hub), and pays the round's price in trial points
// ("card/toReborn"). A small scene (a woman, a man, a sword, a ball) takes
// one pose per round while the level bar fills (21, 42, 62 %, from 63 to 81,
// to 100 %); the green, blue and purple bars show the server's figures for
// the cards on offer ("card/getReborn", each time from 0). After the fifth
// round only the rebirth button is left; the maid first offers the soul item
// that doubles the chance to rise in stars (TipMaid reborn), then
// "card/reborn" names the cards obtained, which fly out of the opened ball.
// The server decides every figure; the page shows them and gates its buttons
// by the round (checkStep).
//
// Busy: from the moment a request is sent until its reply is handled (and,
// for an offer, until the offered cards have faded and gone) the buttons do
// nothing, so nothing is sent twice; a failed request (network alert) or a
// refused one (the server's text, shown by the envelope) clears it again and
// leaves the page as it was, the offered cards still offered.
//
// Requests put the still wait overlay and alerts on KWUC rootLayer (the page
// itself when there is none); a reply after the page went is dropped. The
// page reports the page view "RebornLayer"; leaving the stage stops its
// delayed steps. Touches: claimed at -128, not swallowed, not acted on.
//
// Who outlives whom: the page owns its scene, bars, buttons, the offered
// cards (itemList) and the layer of the cards obtained. Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/MiniRoleCard.h"
#include "game/shell/TipMaid.h"

class AniButton;
class MiniCard;
class RollNumber;
class ZTLabelTTF;
class ZTProgressTimer;
class ZTSprite;

class RebornLayer : public ZTLayer, public MiniRoleCardCommander, public TMCancelCommander {
    ZT_CLASS(RebornLayer)

public:
    static constexpr const char* kInfoPath = "card/rebornInfo";
    static constexpr const char* kGetPath = "card/getReborn";
    static constexpr const char* kPsychicPath = "card/toReborn";
    static constexpr const char* kRebornPath = "card/reborn";
    static constexpr int kTouchPriority = -128;
    static constexpr int kRounds = 5;
    static constexpr int kPickerZ = 20;
    // Where the level bar stands at the end of rounds 1 to 5 (round 4 starts at 63).
    static constexpr float kLevelAt[] = {0, 21, 42, 62, 81, 100};
    static constexpr ztColor3B kGold{227, 179, 43};

    static RebornLayer* layer();
    bool init() override;
    void onExit() override;

    // The labels of the head band and the two figures.
    void showIntro();
    // The scene and the colour bars back to the start of a rebirth.
    void resetPosition();
    // The pose of the current round; with sound and over 0.6 s unless instant.
    void playAni(bool instant);
    // The cards obtained fly out of the ball.
    void getCard();
    // The buttons for the round; keep leaves the re-choose button's enabling as it is.
    void checkStep(bool keep);
    // Takes the offered cards away.
    void cleanMiniCard();
    void loadPage();
    void psychic();
    void reborn();
    void rebornConfirm();

    void rebornPsychicClick(ZTObject* button);
    void rebornDoClick(ZTObject* button);
    void rebornResetClick(ZTObject* button);
    using MiniRoleCardCommander::mRCClick;
    void mRCClick(const std::vector<Ref<MiniCard>>& chosen) override;
    void TMCancel(TipMaid* tipMaid) override;

    void infoFinished(const nlohmann::json& payload);
    void getRebornFinished(const nlohmann::json& payload);
    void psychicFinished(const nlohmann::json& payload);
    void rebornFinished(const nlohmann::json& payload);
    void requestFailed();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    // "card_ids": each card's "f_player_card_id" and a comma, in the order given.
    static std::string cardIdsOf(const std::vector<Ref<MiniCard>>& cards);
    // Where obtained card k lands, as an x offset from its start, for a card w points wide.
    static float flyOffset(std::size_t k, float w);

    int step() const { return step_; }
    bool busy() const { return busy_; }
    const std::vector<Ref<MiniCard>>& itemList() const { return itemList_; }
    const nlohmann::json& getList() const { return getList_; }
    AniButton* btnPsychic() const { return btnPsychic_; }
    AniButton* btnRebornDo() const { return btnRebornDo_; }
    AniButton* btnRebornReset() const { return btnRebornReset_; }
    ZTLayer* getCardLayer() const { return getCardLayer_.get(); }
    ZTLabelTTF* rebornCountLabel() const { return rebornCountLabel_; }
    RollNumber* curXYLabel() const { return curXYLabel_; }
    RollNumber* needXYLabel() const { return needXYLabel_; }
    ZTProgressTimer* rebornLevelBar() const { return rebornLevelBar_; }
    ZTProgressTimer* rebornGreenBar() const { return rebornGreenBar_; }
    ZTProgressTimer* rebornBlueBar() const { return rebornBlueBar_; }
    ZTProgressTimer* rebornPurpleBar() const { return rebornPurpleBar_; }
    ZTSprite* rebornWoman() const { return rebornWoman_; }
    ZTSprite* rebornMan() const { return rebornMan_; }
    ZTSprite* rebornSword() const { return rebornSword_; }
    ZTSprite* rebornBall() const { return rebornBall_; }
    ZTSprite* rebornAmazing() const { return rebornAmazing_; }
    ZTSprite* rebornSweat() const { return rebornSweat_; }
    ZTSprite* rebornHurt() const { return rebornHurt_; }
    ZTSprite* rebornBigSweat() const { return rebornBigSweat_; }

protected:
    ~RebornLayer() override = default;

private:
    // Sends the call with the still overlay on the root layer; the reply goes
    // to the member while the page lives; busy until it is handled.
    void send(const char* path, const nlohmann::json& params, const char* action,
              void (RebornLayer::*onReply)(const nlohmann::json&));
    void openPicker();
    void showRound(const std::string& step);
    void fillBars(const nlohmann::json& figures, float duration);
    ZTProgressTimer* addBar(const char* frame, CGPoint position);
    ZTSprite* addScene(const char* frame, CGPoint position);

    int step_ = 1;
    bool busy_ = false;
    AniButton* btnPsychic_ = nullptr;  // children, as everything below
    AniButton* btnRebornDo_ = nullptr;
    AniButton* btnRebornReset_ = nullptr;
    // Held: its delayed flights are stopped when the page leaves, even after its children went.
    Ref<ZTLayer> getCardLayer_;
    ZTLabelTTF* rebornCountLabel_ = nullptr;
    ZTNode* rebornCountStroke_ = nullptr;
    RollNumber* curXYLabel_ = nullptr;
    RollNumber* needXYLabel_ = nullptr;
    ZTSprite* rebornSword_ = nullptr;
    ZTSprite* rebornWoman_ = nullptr;
    ZTSprite* rebornMan_ = nullptr;
    ZTSprite* rebornAmazing_ = nullptr;
    ZTSprite* rebornSweat_ = nullptr;
    ZTSprite* rebornHurt_ = nullptr;
    ZTSprite* rebornBigSweat_ = nullptr;
    ZTSprite* rebornBall_ = nullptr;
    ZTProgressTimer* rebornLevelBar_ = nullptr;
    ZTProgressTimer* rebornGreenBar_ = nullptr;
    ZTProgressTimer* rebornBlueBar_ = nullptr;
    ZTProgressTimer* rebornPurpleBar_ = nullptr;
    std::vector<Ref<MiniCard>> itemList_;
    nlohmann::json getList_ = nlohmann::json::array();
};
