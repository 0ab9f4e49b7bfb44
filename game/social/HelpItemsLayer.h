#pragma once
// HelpItemsLayer: the item-set album of the help menu: every item set of the
// game database in its order (t_suit by f_order, each with its items), all on
// one vertical list of SuitList rows of the help kind, 124 points apart,
// sliding in from the right. Nothing is sent; the rows take no touch. The
// return button leads back to the help menu.
//
// The page owns its rows; the shared list scroller is built for it and given
// back when the page leaves the stage. Main thread only.

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"

class SuitList;

class HelpItemsLayer : public ZTLayer {
    ZT_CLASS(HelpItemsLayer)

public:
    static constexpr float kScrollH = 320;
    static constexpr float kRowPitch = 124;

    static HelpItemsLayer* layer();
    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    void returnLayer(ZTObject* sender);
    // Every set, in place of the rows shown.
    void loadPage();
    void cleanItemList();

    const std::vector<Ref<SuitList>>& itemList() const { return itemList_; }

protected:
    ~HelpItemsLayer() override = default;

private:
    std::vector<Ref<SuitList>> itemList_;
};
