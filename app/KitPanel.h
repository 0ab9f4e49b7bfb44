#pragma once
// The stand-in channel kit's login screen, drawn by the engine over the
// running scene: an account name and a password field, "登录" (sign in on
// the account host of the stand-in server, which issues the member's nick,
// uid and token) and "取消" (give up). A failed sign-in shows the account
// host's reason on the panel; a successful one closes it, and the kit's
// notices carry the member to the game. The panel swallows every touch at
// priority -130 (above the game's menus), so the game under it waits.
//
// The kit must outlive the panel (it lives for the client's run); the panel
// listens to it only while on stage.

#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "platform/kit/ChannelKit.h"

namespace platform {
class StandInChannelKit;
}
class ZTLabelTTF;
class ZTTextInput;

class KitLoginPanel : public ZTLayer, public platform::ChannelKitListener {
    ZT_CLASS(KitLoginPanel)

public:
    static constexpr int kTouchPriority = -130;
    static constexpr int kZOrder = 10000;
    static constexpr int kTag = 0x4b17;

    // Shows a panel over the running scene (the one already there is kept).
    static void showOver(platform::StandInChannelKit* kit);

    virtual bool initWithKit(platform::StandInChannelKit* kit);

    void submit(ZTObject* sender);
    void giveUp(ZTObject* sender);

    void onEnter() override;
    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void channelKitNotice(const platform::ChannelKitNotice& notice) override;

protected:
    ~KitLoginPanel() override = default;

private:
    platform::StandInChannelKit* kit_ = nullptr;  // outlives the panel
    ZTTextInput* name_ = nullptr;                 // children
    ZTTextInput* password_ = nullptr;
    ZTLabelTTF* message_ = nullptr;
};
