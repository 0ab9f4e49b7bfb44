#pragma once
// What the pop-ups that are one instance for the whole run share.
//  - sharedPopUp<T>(): the instance, made on first use and never destroyed.
//  - PopUpOpenings: counts a pop-up's openings, so that a reply to a request
//    sent from one opening can tell whether that opening is still the one on
//    screen (a reply to an opening that was closed or replaced is dropped).
//  - SharedPopUp: a layer shown on one layer at a time. close() takes it down
//    and off that layer. When the layer it is on leaves the stage, the pop-up
//    is taken down too but stays that layer's child (the layer is busy
//    removing its children); the next opening moves it away.
//
// Main thread only.

#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"

template <class PopUp>
PopUp* sharedPopUp() {
    static PopUp* shared = ztMake<PopUp>().detach();  // lives as long as the process
    return shared;
}

class PopUpOpenings {
public:
    using Ticket = std::uint64_t;

    // Starts a new opening (or ends one): tickets taken before no longer match.
    void next() { ++count_; }
    Ticket ticket() const { return count_; }
    bool current(Ticket ticket) const { return ticket == count_; }

private:
    Ticket count_ = 0;
};

class SharedPopUp : public ZTLayer {
public:
    bool running() const { return running_; }
    // Takes the pop-up down and off its layer; nothing when it is not shown.
    void close();
    void onExit() override;

protected:
    void setRunning(bool running) { running_ = running; }
    // Before an opening: takes a shown pop-up down and leaves the layer that
    // one taken down on its layer's exit may still be on.
    void leaveLastLayer();
    // The opening is on screen: counted, and running until taken down.
    void opened();
    // The ticket of the opening on screen, for a request sent from it.
    PopUpOpenings::Ticket opening() const { return openings_.ticket(); }
    // Whether the opening of the ticket is still on screen.
    bool stillOpen(PopUpOpenings::Ticket ticket) const { return running_ && openings_.current(ticket); }
    // Stops the pop-up, drops what its opening made and, with `detach`,
    // leaves its layer.
    void takeDown(bool detach);

    // What the opening made, dropped as it is taken down (its actions are
    // stopped by then, and it is still on its layer).
    virtual void clearOpening() {}
    // Leaves the layer it is on; by default without cleanup, as the instance
    // is shown again.
    virtual void leaveLayer();

private:
    bool running_ = false;
    PopUpOpenings openings_;
};
