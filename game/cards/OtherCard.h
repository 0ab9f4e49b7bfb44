#pragma once
// OtherCard: the detail pop-up of one treasure, formation or skill the player
// owns: its art, stars, name, introduction, the card it is on (or that
// comprehended it), its sale price (a skill: its level), and the buttons to
// equip or change it, strengthen a treasure, study a formation or comprehend a
// skill further, sell a treasure or formation, and close.
//
// Equipping, strengthening and studying hand the record over to another
// screen through the KWUC caches and "LOADLAYER"; selling asks the server
// itself ("weapon/sale", "zhenfa/sale"), after a confirmation when the item is
// on a card, and rolls the silver counter of the top bar to the new total.
//
// One shared instance, made on first use and never destroyed. Each show
// rebuilds every child. While shown it swallows every touch at priority -140;
// its buttons' menus, also at -140 and registered after it, come first.
//
// The sale's reply is bound to the pop-up weakly (GameCall); the alerts hold
// it weakly as their commander. A reply that arrives after the pop-up was
// closed changes nothing on screen (see saleFinished).
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/shell/SharedPopUp.h"

class ZTMenuItemImage;
class ZTLabelTTF;

class OtherCard : public ZTLayer, public ZTAlertCommander {
    ZT_CLASS(OtherCard)

public:
    enum class Kind { Treasure = 0, Formation = 1, Skill = 2 };

    static constexpr int kTouchPriority = -140;
    static constexpr int kZOrder = 10;

    static constexpr const char* kSaleTag = "sale";
    static constexpr const char* kSaleDoneTag = "sale_ret";
    static constexpr const char* kTreasureFullToast = "法宝已满级,无法再强化";
    static constexpr const char* kFormationFullToast = "阵法已满级,无法再研习";
    static constexpr const char* kSkillFullToast = "奥义已满级,无法再参悟";

    static OtherCard* sharedOtherCard();
    bool init() override;

    // Builds the pop-up for the record and adds it to the layer at the window's centre.
    void show(const nlohmann::json& record, ZTNode* layer);
    // The commander is only stored (not retained, never called).
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    // Removes every child and leaves the parent.
    void close();
    void closeClick(ZTObject* sender);

    void equipClick(ZTObject* sender);
    void strengthenClick(ZTObject* sender);
    void learnClick(ZTObject* sender);
    // Sells at once an item on no card; asks first for one on a card.
    void checkSaleClick(ZTObject* sender);
    // Sends the sale.
    void saleClick(ZTObject* sender);
    void saleFinished(const nlohmann::json& payload);

    void zTAClose(ZTAlert* alert) override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    Kind kind() const { return kind_; }
    int itemId() const { return itemId_; }
    int playerCardId() const { return playerCardId_; }
    bool clickConfirm() const { return clickConfirm_; }
    const nlohmann::json& record() const { return record_; }

protected:
    ~OtherCard() override = default;

private:
    static void loadArt();
    void readKind();
    ZTMenuItemImage* addButton(const char* frame, void (OtherCard::*handler)(ZTObject*), CGPoint position);
    // Posts "LOADLAYER" with the screen name, then closes.
    void handOver(const char* screen);
    void toast(const char* text);

    ZTWeak<ZTObject> parentCommander_;
    ZTWeak<ZTNode> parentLayer_;
    nlohmann::json record_ = nlohmann::json::object();
    Kind kind_ = Kind::Treasure;
    int itemId_ = 0;
    int playerCardId_ = 0;
    bool clickConfirm_ = false;
    // Counts the showings and closings, so that a reply knows its showing.
    PopUpOpenings showings_;
};
