#pragma once
// HelpCardsSubLayer: the card album's page of one class (KWUC helpViewJob,
// which the class page sets): the static cards of that class in album
// order, a page at a time (HelpAlbumGrid). A card opens its card detail
// pop-up on the root layer when tapped. The return button leads back to the
// class page; the page puts helpViewJob back to "1" as it goes. Main thread
// only.

#include "game/cards/SmallCard.h"
#include "game/social/HelpAlbumGrid.h"

class HelpCardsSubLayer : public HelpAlbumGrid, public SmallCardReceiver {
    ZT_CLASS(HelpCardsSubLayer)

public:
    // The class number of KWUC helpViewJob.
    static int job();

    static HelpCardsSubLayer* layer();
    bool init() override;

    // The pop-up's commander hears nothing it must act on.
    void smallCardClick(SmallCard* card) override;

protected:
    ~HelpCardsSubLayer() override;

    int albumCount() override;
    nlohmann::json albumRows(int page, int limit) override;
    void setUpCard(SmallCard* card) override;
};
