#pragma once
// HelpZhenFasLayer: the formation album of the help menu: the formations of the
// game database (t_zhenfa_album) in album order, a page at a time
// (HelpAlbumGrid). Its cards are for looking at: a tap does nothing. The
// return button leads back to the help menu. Main thread only.

#include "game/social/HelpAlbumGrid.h"

class HelpZhenFasLayer : public HelpAlbumGrid {
    ZT_CLASS(HelpZhenFasLayer)

public:
    static HelpZhenFasLayer* layer();
    bool init() override;

protected:
    ~HelpZhenFasLayer() override = default;

    int albumCount() override;
    nlohmann::json albumRows(int page, int limit) override;
    void setUpCard(SmallCard* card) override;
};
