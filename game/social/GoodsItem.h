#pragma once
// GoodsItem: one row of a shop page's goods list, drawn centred on its own
// origin over its background, with the "ItemListMask" over everything; its
// content size is the mask's. Three layouts by the page:
//  0  goods for spirit stones (the item shop): name, icon, price, the use
//     text, and for goods with a VIP level the VIP title and its price;
//  1  an exchange offer (the limited exchange): name, icon, a countdown to
//     the offer's change (7 days when the record names none; at zero it only
//     shows "00:00:00"), the price in the currency of "f_currency" and the use;
//  2  a recharge pack: name, price ("￥%@", or "%@个\n晶豆" on the "gxkw"
//     channel), the bonus, a sale tag and the first-recharge tag (hidden
//     until setFirstPay).
// Any other layout is drawn as layout 0. A record's missing key reads as an
// empty text or 0.
//
// The row's button calls buyClick on its commander (GoodsItemCommander),
// only while the row's list (the scroll view, its parent layer) is shown.
// The row itself claims every touch at priority 0 without swallowing and
// does nothing with it.
//
// The commander is held weakly; the scroll view is not retained (the row
// lives in it). Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class GoodsItem;
class RollNumber;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTSprite;

// The page that hears of a row's button.
class GoodsItemCommander {
public:
    virtual void buyClick(GoodsItem* row) = 0;

protected:
    ~GoodsItemCommander() = default;
};

class GoodsItem : public ZTLayer {
    ZT_CLASS(GoodsItem)

public:
    enum Layout { kGoods = 0, kExchange = 1, kRecharge = 2 };
    // The channel whose recharge packs are priced in its own beans.
    static constexpr const char* kBeanChannel = "gxkw";

    // A new row of the record in the layout (autoreleased).
    static GoodsItem* itemWithDict(const nlohmann::json& record, int layout);
    bool initWithDict(const nlohmann::json& record, int layout);

    // What an exchange row shows for its price: "" when the currency is paid
    // with an icon and a figure (1, 2, 11) or is unknown, else the item text
    // ("劣质打包的青鱼 x%@" ...).
    static std::string exchangeItemText(int currency, const std::string& price);
    // The use text's size on an exchange row: 9 below 18 characters, else 8.
    static int exchangeIntroSize(const std::string& intro);

    // The row's button.
    void buyClick(ZTObject* sender);
    void setFirstPay(bool firstPay);

    const nlohmann::json& itemDict() const { return itemDict_; }
    int showType() const { return showType_; }
    void setParentLayer(ZTNode* layer) { parentLayer_ = layer; }
    ZTNode* parentLayer() const { return parentLayer_; }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }

    ZTSprite* backGround() const { return backGround_; }
    ZTSprite* maskGround() const { return maskGround_; }
    ZTSprite* shopTagFirstPay() const { return shopTagFirstPay_; }
    ZTMenuItemImage* button() const { return button_; }
    RollNumber* countdown() const { return countdown_; }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~GoodsItem() override = default;

private:
    void drawGoods();
    void drawExchange();
    void drawRecharge();
    std::string field(const char* key) const;
    int number(const char* key) const;

    nlohmann::json itemDict_;
    int showType_ = kGoods;
    ZTNode* parentLayer_ = nullptr;
    ZTWeak<ZTObject> parentCommander_;
    ZTSprite* backGround_ = nullptr;       // a child
    ZTSprite* maskGround_ = nullptr;       // a child
    ZTSprite* shopTagFirstPay_ = nullptr;  // a child (layout 2)
    ZTMenuItemImage* button_ = nullptr;    // a child of its menu
    RollNumber* countdown_ = nullptr;      // a child (layout 1)
};
