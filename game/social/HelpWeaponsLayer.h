#pragma once
// HelpWeaponsLayer: the treasure album of the help menu: the treasures of the
// game database (t_weapon_album) in album order, a page at a time
// (HelpAlbumGrid). Its cards are for looking at: a tap does nothing. The
// return button leads back to the help menu. Main thread only.

#include "game/social/HelpAlbumGrid.h"

class HelpWeaponsLayer : public HelpAlbumGrid {
    ZT_CLASS(HelpWeaponsLayer)

public:
    static HelpWeaponsLayer* layer();
    bool init() override;

protected:
    ~HelpWeaponsLayer() override = default;

    int albumCount() override;
    nlohmann::json albumRows(int page, int limit) override;
    void setUpCard(SmallCard* card) override;
};
