#pragma once
// ShopGoodsPage: what the item shop and the limited exchange share. Under the
// shop's tab bar, on the "ShopBG" background, the goods of a server list
// slide in from the right one after another (a GoodsItem row each, 86 points
// apart) in the shared list scroller. Each purchase remembers the list's
// scroll place; the list that comes after it is shown at that place (the
// first list of a visit starts at its top).
//
// Requests put the wait overlay and alerts on KWUC rootLayer (the page
// itself when there is none), which outlives the page; a reply that comes
// after the page went is dropped. A failed request shows the network alert
// and changes nothing; an error reply (already shown) changes nothing; a list
// reply without "list" leaves the rows as they are.
//
// The page owns its rows; the scroller is built for it and given back when
// it leaves the stage. Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/social/GoodsItem.h"

class ShopNavBar;

class ShopGoodsPage : public ZTLayer, public GoodsItemCommander {
    ZT_CLASS(ShopGoodsPage)

public:
    static constexpr float kScrollH = 320;
    static constexpr float kRowPitch = 86;

    // The page of the tab bar's type, its rows drawn in the layout.
    bool initWithType(int navType, int layout);
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks for the list (the page's own path).
    virtual void loadPage() {}
    // The rows of the server's entries, at the scroll place of the last purchase.
    void showPage(const nlohmann::json& entries);
    // The list's reply: its "list", when it has one.
    void listFinished(const nlohmann::json& payload);
    void cleanItemList();
    void buyClick(GoodsItem*) override {}

    // The toast of a reply's text (or a page's own), on KWUC rootLayer.
    void toast(const std::string& text);
    // The layer the requests and pop-ups go on.
    ZTLayer* requestLayer();
    // Remembers the scroll place for the list that comes after a purchase.
    void keepListPoint();

    ShopNavBar* shopNavBar() const { return shopNavBar_; }
    const std::vector<Ref<GoodsItem>>& itemList() const { return itemList_; }
    CGPoint curListPoint() const { return curListPoint_; }

protected:
    ~ShopGoodsPage() override = default;

private:
    int layout_ = GoodsItem::kGoods;
    CGPoint curListPoint_ = CGPointZero;
    ShopNavBar* shopNavBar_ = nullptr;  // a child
    std::vector<Ref<GoodsItem>> itemList_;
};
