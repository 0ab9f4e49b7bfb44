#pragma once
// Tip: the one pop-up panel of two dialogs.
//  - The evolve-material sources (evolveList): one row per material with
//    its item view, name, where it drops and a "获取" button that makes the
//    material's stage the next fight's (KWUC) and switches to the
//    assisting-friend picker. A close button or a touch outside closes it.
//    The records are the materials' whole item rows (t_items): the stage
//    keys come from the game database with the item's other columns. A
//    record that names no stage (its "f_stage_id" or "f_stage_list_id"
//    below 1: an item given elsewhere, or a database without those columns)
//    shows where it comes from but has no "获取": there is no stage to go to.
//  - The fishing dialog (getFish): asks for the goods list
//    ("item/allgoods"), then offers the caught fish to eat at once
//    ("activity/eatfish") or to pack in one of two boxes, goods 14 and 16
//    ("activity/packfish"); a box the player lacks is bought in place
//    ("shop/buyitem"), or, short of spirit stones, the maid's pay prompt
//    opens. After eating or packing the commander hears resetFishing and the
//    dialog closes. It has no close button and ignores touches outside it.
//
// The commander (the fishing page) is held weakly and called back only
// through TipResetFishingCommander when it implements it; a commander that is
// gone is called by no one. The layer is held weakly as well: the requests'
// overlay and alerts go on it, and a reply that comes after it went is dropped
// (GameCall). A failed request closes the overlay, shows the network alert
// and leaves the dialog as it was.
//
// One shared instance, made on first use and never destroyed. Shown at z
// order 30 at the screen centre; the panel takes touches one by one at
// priority -153, swallowing those on it; its buttons use -154.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/ui/AniButton.h"
#include "game/shell/SharedPopUp.h"

class Tip;
class ZTLabelTTF;
class ZTRenderTexture;
class ZTSprite;

// The fishing page's call-back: the fish was eaten or packed.
class TipResetFishingCommander {
public:
    virtual void resetFishing(Tip* tip) = 0;

protected:
    ~TipResetFishingCommander() = default;
};

class Tip : public SharedPopUp {
    ZT_CLASS(Tip)

public:
    static constexpr int kZOrder = 30;
    static constexpr int kTouchPriority = -153;
    static constexpr int kButtonPriority = -154;
    // The goods ids of the two fish boxes.
    static constexpr int kCheaperBox = 14;
    static constexpr int kAdvancedBox = 16;

    static constexpr const char* kFullEnergyToast = "精力满满，饭饱神虚，无法用餐";
    static constexpr const char* kPackedToast = "鱼已经被包得严严实实，千万记得吃掉哈，打包是会过期的～";

    static Tip* sharedTip();
    bool init() override;

    // A row of the sources list: the material's record ("f_id", "f_name",
    // "f_source", "f_stage_type", "f_stage_id", "f_stage_list_id",
    // "f_stage_bg", "f_stage_title_img", "f_stage_title_md5") and the item
    // view the row shows, made by the caller from that record (an item card
    // view with its plate behind it; this layer knows no card views). The
    // dialog places and scales the view, and keeps the rows (itemList) until
    // the next list.
    struct EvolveRow {
        nlohmann::json record;
        Ref<ZTNode> view;
    };
    static constexpr float kRowViewScale = 0.65f;

    // The sources list on the layer (not kept), one row per material.
    void evolveList(ZTNode* layer, std::vector<EvolveRow> rows);
    // Whether the record names a stage to go to (see the top of this file).
    static bool namesStage(const nlohmann::json& record);
    // The fishing dialog for the event's data ("f_rest_time", "f_fish",
    // "f_get_energy"), once the goods list has come.
    void getFish(ZTNode* layer, ZTObject* commander, const nlohmann::json& data);

    // ---- The buttons.
    void closeClick(ZTObject* button);
    void evolveClick(ZTObject* button);
    void eatFish(ZTObject* button);
    void takeOutFish(ZTObject* button);
    void buyFish(ZTObject* button);

    // ---- The steps and the replies.
    void load();
    void show();
    void loadPage();
    void makeFishInfo();
    void goodsListFinished(const nlohmann::json& payload);
    void eatFishFinished(const nlohmann::json& payload);
    void takeOutFishFinished(const nlohmann::json& payload);
    void buyFishFinished(const nlohmann::json& payload, bool advanced);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    bool initChildren() const { return initChildren_; }
    void setInitChildren(bool built) { initChildren_ = built; }
    using SharedPopUp::setRunning;
    const std::vector<EvolveRow>& itemList() const { return itemList_; }
    void setItemList(std::vector<EvolveRow> list) { itemList_ = std::move(list); }
    const nlohmann::json& itemDict() const { return itemDict_; }
    void setItemDict(nlohmann::json dict) { itemDict_ = std::move(dict); }
    const nlohmann::json& fishCheaperDict() const { return cheaper_.goods; }
    void setFishCheaperDict(nlohmann::json dict) { cheaper_.goods = std::move(dict); }
    const nlohmann::json& fishAdvancedDict() const { return advanced_.goods; }
    void setFishAdvancedDict(nlohmann::json dict) { advanced_.goods = std::move(dict); }
    const std::string& thisSelTag() const { return thisSelTag_; }
    ZTNode* parentLayer() const { return parentLayer_.get(); }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* tipBG() const { return tipBG_.get(); }
    ZTLayer* infoLayer() const { return infoLayer_.get(); }

protected:
    ~Tip() override = default;

private:
    // One box column of the fishing dialog.
    struct Wrapping {
        nlohmann::json goods = nlohmann::json::object();
        Ref<ZTLabelTTF> numLabel;
        Ref<ZTRenderTexture> numLabelStroke;
        Ref<AniButton> takeOutBtn;
        Ref<AniButton> buyBtn;
        Ref<ZTSprite> rmbIcon;
        Ref<ZTLabelTTF> priceLabel;
        Ref<ZTRenderTexture> priceLabelStroke;
    };

    void makeChildren();
    void clearOpening() override;
    AniButton* addButton(const std::string& text, ztColor3B outline, const char* normal, const char* pressed,
                         const AniButton::Selector& action, const std::string& tag, CGPoint position, float scale);
    void makeWrapping(Wrapping& column, bool advanced);
    // The column's count label and its outline, made anew.
    void showCount(Wrapping& column);
    // Pack or buy, by the count.
    void showWrappingButtons(Wrapping& column);
    void wrappingBought(Wrapping& column);
    void clearWrapping(Wrapping& column);

    ZTWeak<ZTNode> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    Ref<ZTSprite> blackBg_;
    Ref<ZTSprite> tipBG_;
    Ref<ZTLayer> infoLayer_;
    Wrapping cheaper_;
    Wrapping advanced_;
    std::string thisSelTag_;
    bool initChildren_ = false;
    std::vector<EvolveRow> itemList_;
    nlohmann::json itemDict_ = nlohmann::json::object();
};
