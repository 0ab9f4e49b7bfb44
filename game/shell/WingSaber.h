#pragma once
// WingSaber: the small flying sword with a count beside it that tells the
// player that something new waits (messages, adventure-hub news, a friend
// request, a free shop draw). Two uses share the class:
//  - flying notifiers fly in from beyond the right edge to a spot of the
//    screen after 3 s and hover there; the top bar and the home screen launch
//    them onto the root scene's layer at z order 21;
//  - waiting markers hover at once where a screen puts them (waitingAction).
// A tap on the sword sends it away downwards, clears its news flag in KWUC and
// is not swallowed, so the button under it (a bottom-bar tab, the adventure
// entry) gets the same tap and opens its screen. The message notifier of
// screens other than the home screen opens the messages screen itself.
//
// Each notifier is a new object; the flying notifiers of the adventure hub,
// the friend requests and the shop are kept in KWUC wingSaberList, which the
// bottom bar's hide closes.
//
// A screen that shows the news clears it through clearMailNews or
// clearFriendRequestNews: the flags go, and so do the notifiers still standing
// for that news (a notifier left up after its flag went would open a screen
// the player has seen, and the next poll would stack a second one on it).
// The friend notifier's tap clears no flag: the friend-request flag stays for
// the friends screen's marker, and the mail flag is not the friend's to clear.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTLabelTTF;
class ZTSprite;

class WingSaber : public ZTLayer {
    ZT_CLASS(WingSaber)

public:
    // The z order at which a notifier is added to its layer.
    static constexpr int kZOrder = 21;
    // The touch priority: in front of the bottom bar's tabs (-137), not swallowing.
    static constexpr int kTouchPriority = -139;

    // The kinds; a tap clears the flag of its kind (see outAction).
    enum Type : int {
        kMain = 0,       // the home screen's message notifier (and the friend notifier)
        kMessage = 1,    // the message notifier of any other screen
        kShop = 2,       // a free shop draw
        kFriendRe = 3,   // the friends screen's request marker
        kAdventure = 4,  // adventure-hub news
        kReward = 5,     // markers of the adventure hub's entries
        kFisher = 6,
        kNvWa = 7,
        kCalling = 8,
    };

    // A new notifier, autoreleased; the caller adds it to a layer.
    static WingSaber* loadWingSaber();
    bool init() override;

    // Set the kind and the count, then fly in.
    void msgFromMain(int count);
    void msgFromAny(int count);
    void fromAdventure(int count);
    // Set the kind, then fly in (the argument is not used).
    void fromShop(int unused);
    void fromFriend(int unused);
    // Set the kind, then wait in place (the argument is not used).
    void fromFriendRe(int unused);
    void fromReward(int unused);
    void fromFisher(int unused);
    void fromNvWa(int unused);
    void fromCalling(int unused);

    // The fly-in from the start spot to the final spot, both in the
    // notifier's own coordinates: 3.0 s of waiting, a 0.2 s flight, the
    // closing animation, then the waiting pose's loop and the count fading in.
    void inAction(float fromX, float fromY, float toX, float toY);
    // The hovering marker: the sword at (13, 0), the count beside it.
    void waitingAction();
    // The tap response: away downwards, the kind's flag cleared, closed 0.6 s later.
    void outAction();
    // KWUC wingSaberAdventureNum down by one; at 0 wingSaberAdventure is cleared.
    void countAdventureNum();
    // Removes the notifier (only while running; a second close does nothing).
    void close();

    // The mailbox was opened: KWUC wingSaberMain and wingSaberMsg NO,
    // wingSaberMsgNum 0, and the home and message notifiers closed.
    static void clearMailNews();
    // The friend requests were seen: KWUC wingSaberFriendRe NO, and the
    // friend notifier over the bottom bar and the request markers closed.
    static void clearFriendRequestNews();
    // The notifiers made and not closed yet, oldest first.
    static std::vector<WingSaber*> runningNotifiers();
    // Made by fromFriend (its type is that of the home notifier).
    bool friendNews() const { return friendNews_; }

    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }
    int wingSaberType() const { return wingSaberType_; }
    ZTSprite* wingSaberSprite() const { return wingSaberSprite_.get(); }
    ZTLabelTTF* wingSaberNumLabel() const { return wingSaberNumLabel_.get(); }

    // A touch strictly inside the sword runs outAction and is left to the
    // handlers behind; every other touch is claimed (nothing is swallowed).
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~WingSaber() override = default;

private:
    // The count as shown: the number below 10, else "N".
    void setCount(int count);
    // A flying kind's spot from its offsets: x from the centre, y from the
    // centre plus winSizeHFix, the bottom kinds lowered by winSizeHDown.
    void flyIn(float fromX, float fromY, float toX, float toY, bool bottom);
    void runNamedAnimation(const char* name, bool forever);
    // Closes the running notifiers that `which` picks.
    template <class Which>
    static void closeWhere(Which which);

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 1;
    float winSizeHDown_ = 0;
    Ref<ZTSprite> wingSaberSprite_;
    Ref<ZTLabelTTF> wingSaberNumLabel_;
    int wingSaberType_ = kMain;
    bool running_ = true;
    // Set by the first tap: a second tap while it leaves clears nothing twice.
    bool leaving_ = false;
    bool friendNews_ = false;
};
