#pragma once
// ZTTextInput: a text entry box drawn with the engine. The node shows a font
// label over a background sprite that the caller places (normally beside the
// node, in the same parent); keyboard input goes to a hidden text field
// (ZTTextField) that lives in the director's view, and the label mirrors it:
// the placeholder in its colour while empty and closed, the text (or one
// bullet "●" per counted character for a password) while open, with a caret
// "|" blinking every 0.5 s.
//
// A touch inside the background's rectangle (taken in window coordinates),
// or any touch while a parent has declared the field clicked (setClicked),
// opens the editor: the field takes the keyboard. A touch outside an open
// field, the Done key, setClicked(false) or leaving the scene close it. The
// node takes touches one by one at priority -131, swallowing what it claims.
//
// Counted length: UTF-16 units, with each ideograph of U+4E00...U+9FA5
// counting twice. With a maximum length, an edit that would go past it is
// refused whole (a pasted text that does not fit leaves the field as it was);
// deletions always pass. While the caret shows, deleting the only character
// is refused (the caret step takes the first key).
//
// Types: 0 free text (default keyboard, wrapping label, follows the input
// method's composition), 1 account text (ASCII keyboard, the label cuts its
// head), 2 default keyboard, others ASCII keyboard.
//
// The delegate and the background are weak; the hidden field is the node's
// and leaves the view with it. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/gl/ZTTextField.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

class ZTLabelTTF;
class ZTSprite;
class ZTTextInput;

// The embedding application's side; both calls answer the defaults unless overridden.
class ZTTextInputDelegate {
public:
    // The editor closed.
    virtual void textFieldDidReturn(ZTTextInput* /*input*/) {}
    // Asked first for every edit; false refuses it.
    virtual bool textFieldShouldChangeCharactersInRange(ZTTextInput* /*input*/, ZTTextRange /*range*/,
                                                        const std::string& /*replacement*/) {
        return true;
    }

protected:
    ~ZTTextInputDelegate() = default;
};

// The priority text inputs register with.
inline constexpr std::int32_t kZTTextInputHandlerPriority = -131;
// The tag of the debug backdrop.
inline constexpr std::int32_t kZTTextInputBackdropTag = 100;

class ZTTextInput : public ZTNode, public ZTTouchOneByOneDelegate, public ZTTextFieldDelegate {
    ZT_CLASS(ZTTextInput)

public:
    // Autoreleased.
    static ZTTextInput* textFieldWithSprite(ZTSprite* sprite, const std::string& holder, CGSize size,
                                            const std::string& fontName, float fontSize, int type);
    virtual bool initTextFieldWithSprite(ZTSprite* sprite, const std::string& holder, CGSize size,
                                         const std::string& fontName, float fontSize, int type);

    // ---- Text and look ----------------------------------------------------------------
    void setText(const std::string& text);
    const std::string& getText() const { return realString_; }
    const std::string& realString() const { return realString_; }
    void setRealString(const std::string& text) { realString_ = text; }
    // Applied to the label at once.
    void setHoldColor(ztColor3B color);
    // Applied at the next opening or setText.
    void setRealColor(ztColor3B color);
    const std::string& holdString() const { return holdString_; }

    // A parent declares that the next touch is for this field; false closes an open one.
    void setClicked(bool clicked);
    void setIsEnabled(bool enabled) { isInputEnabled = enabled; }
    std::uint32_t maxLength() const { return maxLength_; }
    void setMaxLength(std::uint32_t maxLength) { maxLength_ = maxLength; }
    bool password() const { return password_; }
    void setPassword(bool password) { password_ = password; }
    bool debugMode() const { return debugMode_; }
    // Shows or hides the backdrop.
    void setDebugMode(bool debugMode);
    // Weak; a ZTObject implementing ZTTextInputDelegate (else none).
    ZTObject* delegate() const { return delegate_.get(); }
    void setDelegate(ZTObject* delegate);
    ZTLabelTTF* label() const { return label_.get(); }
    ZTTextField* textField() const { return textField_.get(); }
    int usedType() const { return usedType_; }
    bool isOpen() const { return isOpen_; }
    bool showingTicker() const { return showingTicker_; }

    // The counted length: UTF-16 units plus one per ideograph U+4E00...U+9FA5.
    static std::uint32_t lenghtWithString(const std::string& text);
    // A length estimate that discounts the input method's composition.
    std::int32_t lengthWithInRange(ZTTextRange range, const std::string& text) const;

    // ---- Steps --------------------------------------------------------------------------
    // Closes the editor: the keyboard goes, the caret too, the delegate is told.
    void hideTextField();
    // One caret step (every 0.5 s).
    void updateTicker(float dt);
    // The content size, the backdrop and the label as children.
    void initContent();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void onEnter() override;
    void onExit() override;

    // ---- The hidden field's delegate --------------------------------------------------------
    bool textFieldShouldReturn(ZTTextField* field) override;
    bool textFieldShouldEndEditing(ZTTextField* field) override;
    bool textFieldShouldChangeCharactersInRange(ZTTextField* field, ZTTextRange range,
                                                const std::string& replacement) override;
    // The field's editing-changed event (type 0).
    void textFieldEditChanged(ZTObject* field);

protected:
    ~ZTTextInput() override;

private:
    // The label shows `text` (or its bullets for a password field, `count` of them).
    void showText(const std::string& text, std::uint32_t count);
    void showPlaceholderIfEmpty();
    // Takes the caret off the label when it shows.
    void takeCaretAway();
    ZTTextInputDelegate* delegateInterface() const;

    ZTWeak<ZTSprite> inputItem;
    bool showingTicker_ = false;
    bool hidingTicker = false;
    bool sharedTextField = false;
    bool isOpen_ = false;
    int usedType_ = 0;
    std::string holdString_;
    ztColor3B holdColor{0, 0, 0};
    ztColor3B realColor{0, 0, 0};
    bool setedRealColor = false;
    bool isClicked = false;
    bool isInputEnabled = true;
    bool password_ = false;
    bool debugMode_ = false;
    ZTWeak<ZTObject> delegate_;
    Ref<ZTLabelTTF> label_;
    Ref<ZTTextField> textField_;
    std::uint32_t maxLength_ = 0;
    std::string realString_;
};
