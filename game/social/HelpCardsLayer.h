#pragma once
// HelpCardsLayer: the card album's first page, eleven class buttons (classes
// 1 to 10 and 13) under the help head. A button stores its class in KWUC
// helpViewJob and opens the cards of that class ("HelpCardsSubLayer"); the
// return button leads back to the help menu. Nothing is read or sent. Main
// thread only.

#include "engine/core/nodes/ZTLayer.h"

class ZTMenuItemImage;

class HelpCardsLayer : public ZTLayer {
    ZT_CLASS(HelpCardsLayer)

public:
    static constexpr int kJobs = 11;
    // The class numbers of the buttons, in the order they are built.
    static constexpr int kJobOrder[kJobs] = {3, 2, 1, 4, 5, 7, 8, 6, 9, 10, 13};

    static HelpCardsLayer* layer();
    bool init() override;

    void returnLayer(ZTObject* sender);
    // The button's class number (its tag) into helpViewJob, then the class's cards.
    void jobClick(ZTObject* sender);

    float winSizeHUp() const { return winSizeHUp_; }
    float winSizeHDown() const { return winSizeHDown_; }
    // The button of class n (1 to 10, 13); null for any other.
    ZTMenuItemImage* jobBtn(int n) const;

protected:
    ~HelpCardsLayer() override = default;

private:
    float winSizeHUp_ = 0;
    float winSizeHDown_ = 0;
    ZTMenuItemImage* jobBtns_[kJobs] = {};  // in their menus, children of the page
};
