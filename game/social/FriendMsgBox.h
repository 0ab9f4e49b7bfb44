#pragma once
// MsgBox: the message composer, one instance for the run. It opens from the
// friend panel (FriendTool) and from a friend letter's reply button, takes a
// text of 1 to 140 characters for one player and sends it ("friend/msg").
// While a message is on its way, send and close do nothing; "发送成功" closes
// the composer, a failure or a refusal leaves it open with its text, so the
// player may send again or close it; so does a message that could not be
// sent at all (no zone to send it to). An empty or too long text is refused with
// its toast before any request.
//
// Touches: the composer claims every touch at kTouchPriority (swallowing)
// but a touch on the text field's background, which is left to the field to
// open its editor; its buttons' menus, registered after it, are asked first.
//
// A reply belongs to the opening that sent it: one after the composer was
// closed or opened anew only clears the sending state.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/shell/SharedPopUp.h"

class ZTSprite;
class ZTTextInput;

class MsgBox : public SharedPopUp {
    ZT_CLASS(MsgBox)

public:
    static constexpr int kTouchPriority = -141;
    static constexpr int kZOrder = 70;
    static constexpr const char* kPageName = "MsgBox";
    static constexpr const char* kPath = "friend/msg";
    static constexpr const char* kAction = "sendMsg";
    static constexpr unsigned kMaxLength = 140;
    static constexpr const char* kLengthText = "消息内容不能少于1个字或超过140个字";
    static constexpr const char* kSentText = "发送成功";

    static MsgBox* sharedMsgBox();
    bool init() override;

    // Opens the composer for the addressee ({"f_uid", "f_nick"}) on the layer.
    void show(const nlohmann::json& addressee, ZTLayer* layer);

    void sendClick(ZTObject* sender);
    void closeClick(ZTObject* sender);
    // Closes unless a message is on its way.
    void closeUnlessSending();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    bool sending() const { return sending_; }
    ZTTextInput* msgInput() const { return msgInput_.get(); }
    ZTSprite* msgInputBG() const { return msgInputBG_.get(); }
    const nlohmann::json& thisDataDict() const { return thisDataDict_; }

protected:
    ~MsgBox() override = default;
    void clearOpening() override;

private:
    ZTWeak<ZTLayer> parentLayer_;
    nlohmann::json thisDataDict_;
    Ref<ZTSprite> msgInputBG_;
    Ref<ZTTextInput> msgInput_;
    bool sending_ = false;
};
