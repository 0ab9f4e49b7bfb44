#pragma once
// MessageItem: one letter of the mailbox as a row of its list: the letter's
// text, its date and sender, a delete button, a collect button while the
// letter carries an attachment not collected yet, and a reply button on a
// friend's letter. The row keeps the letter entry of the reply as it came
// (itemDict) and hands its buttons' taps to its commander (the screen).
//
// The letter text (letterText): "f_content" when it is text; the attack
// report of a battle letter (type 1, sub-type 0, a record holding "f_ret")
// written out from its record; nothing for any other content (a record that
// is no report, a list, a number).
//
// The buttons work once the row lies on its list (setParentLayer) and only
// while the commander is there; the commander is held weakly.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTNode.h"

class MessageItem;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTSprite;

// What a row tells the screen it lies on; a screen takes the taps it implements.
class MessageItemCommander {
public:
    virtual ~MessageItemCommander() = default;
    virtual void mIdelClick(MessageItem* row) = 0;
    virtual void mIgetClick(MessageItem* row) = 0;
    virtual void mIretClick(MessageItem* row) = 0;
};

class MessageItem : public ZTNode {
    ZT_CLASS(MessageItem)

public:
    static constexpr const char* kBackground = "MessageContent";
    static constexpr const char* kSheetProbe = "MessageButtonDelOff";
    static constexpr const char* kSheet = "Message_Sheet.plist";

    // A new row of the letter entry (autoreleased).
    static MessageItem* itemWithDict(const nlohmann::json& entry);
    bool initWithDict(const nlohmann::json& entry);

    // The text a letter entry shows.
    static std::string letterText(const nlohmann::json& entry);
    // Whether the entry is a battle letter's attack report.
    static bool isAttackReport(const nlohmann::json& entry);

    void delClick(ZTObject* sender);
    void getClick(ZTObject* sender);
    void retClick(ZTObject* sender);

    void setParentLayer(ZTNode* layer) { parentLayer_ = layer; }
    void setParentCommander(ZTNode* commander) { parentCommander_ = commander; }
    ZTNode* parentLayer() const { return parentLayer_.get(); }

    const nlohmann::json& itemDict() const { return itemDict_; }
    void setItemDict(const nlohmann::json& entry) { itemDict_ = entry; }

    ZTSprite* background() const { return background_.get(); }
    ZTLabelTTF* contentLabel() const { return contentLabel_; }
    ZTMenuItemImage* delButton() const { return delButton_; }
    ZTMenuItemImage* getButton() const { return getButton_; }
    ZTMenuItemImage* retButton() const { return retButton_; }

protected:
    ~MessageItem() override = default;

private:
    // The commander when the row may tell it (on its list, commander there).
    MessageItemCommander* commander() const;

    nlohmann::json itemDict_;
    ZTWeak<ZTNode> parentLayer_;
    ZTWeak<ZTNode> parentCommander_;
    Ref<ZTSprite> background_;
    ZTLabelTTF* contentLabel_ = nullptr;
    ZTMenuItemImage* delButton_ = nullptr;
    ZTMenuItemImage* getButton_ = nullptr;
    ZTMenuItemImage* retButton_ = nullptr;
};
