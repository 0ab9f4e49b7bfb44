#pragma once
// FriendTool: the friend panel, one instance for the run. A friend row's
// friend button opens it over the friend list (show). It asks the server for
// the energy state between the player and the friend ("friend/more", no wait
// overlay) and then offers: send energy ("friend/seenergy"), accept the
// energy the friend sent ("friend/reenergy", only below the energy cap and
// once energy was sent to the friend), write to the friend (the composer,
// MsgBox), end the friendship ("friend/del" after a confirmation) and close.
//
// The screen it is shown on is told what changed when it listens
// (FriendToolListener): energy sent, energy accepted, a friend deleted.
//
// Touches: the panel claims every touch at kTouchPriority (swallowing); its
// buttons' menus, registered after it, are asked first.
//
// A reply belongs to the opening that sent it: one that comes after the
// panel was closed or opened for another friend is dropped (the panel lives
// for the whole run, so the call's own weak hold cannot tell). A failed
// request shows the network alert and leaves the panel as it was; an error
// reply is CryptMan's.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/cards/CardView.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/shell/SharedPopUp.h"

class ZTLabelTTF;
class ZTMenuItemImage;
class ZTSprite;

class FriendTool : public SharedPopUp, public ZTAlertCommander {
    ZT_CLASS(FriendTool)

public:
    static constexpr int kTouchPriority = -128;
    static constexpr int kCloseButtonPriority = -131;
    static constexpr int kZOrder = 10;
    static constexpr const char* kPageName = "FriendTool";
    static constexpr const char* kMorePath = "friend/more";
    static constexpr const char* kSendPath = "friend/seenergy";
    static constexpr const char* kRecPath = "friend/reenergy";
    static constexpr const char* kDelPath = "friend/del";
    static constexpr const char* kDelQuestion = "确实要删除该好友吗？";
    static constexpr const char* kFullText = "酒足饭饱，精力值太满，无法论道";
    // The option lines from the top: send, accept, write, delete, close.
    static constexpr float kLineY[5] = {22.5f, -4.2f, -31, -58.5f, -88};
    static constexpr const char* kNotSentText = "你还未与他谈经，无从论道";

    static FriendTool* sharedFriendTool();
    bool init() override;

    // Opens the panel for the friend's record on the screen (taken from any
    // layer it was on before) and asks for the energy state.
    void show(const CardRecordRef& record, ZTLayer* layer);

    void closeClick(ZTObject* sender);
    void sendClick(ZTObject* sender);
    void recClick(ZTObject* sender);
    void msgClick(ZTObject* sender);
    void delClick(ZTObject* sender);
    // The deletion confirmed.
    void zTAClose(ZTAlert* alert) override;

    // The "friend/more" reply: the friend's figures and the options' texts.
    void showPage(const nlohmann::json& payload);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    bool canSend() const { return canSend_; }
    bool canRec() const { return canRec_; }
    bool isSend() const { return isSend_; }
    ZTLabelTTF* sendBtnLabel() const { return sendBtnLabel_; }
    ZTLabelTTF* recBtnLabel() const { return recBtnLabel_; }
    const CardRecordRef& thisCardDict() const { return thisCardDict_; }

protected:
    ~FriendTool() override = default;
    void clearOpening() override;

private:
    // Sends a request of this opening; the reply reaches onReply only while
    // the opening is on screen.
    void request(const char* path, const char* action, bool overlay);
    void requestFinished(const std::string& action, const nlohmann::json& payload);
    std::string friendId() const;

    ZTWeak<ZTLayer> parentLayer_;
    CardRecordRef thisCardDict_;
    ZTLabelTTF* sendBtnLabel_ = nullptr;
    ZTLabelTTF* recBtnLabel_ = nullptr;
    bool canSend_ = false;
    bool canRec_ = false;
    bool isSend_ = false;
};
