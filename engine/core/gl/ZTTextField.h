#pragma once
// ZTTextField: the hidden text field that keyboard input goes to, the
// stand-in for the phone's native text field. It is never drawn: a node that
// shows text (the text input node) mirrors it. It lives in a GL view
// (ZTGLView::addSubview); the view's first responder gets the keyboard's text
// events, and the keyboard is shown exactly while a field of the view is the
// first responder.
//
// Every edit the keyboard proposes (typed text, a committed composition,
// backspace) is first offered to the delegate
// (textFieldShouldChangeCharactersInRange), which may refuse it; an accepted
// edit changes the text and is then announced to the editing-changed
// handlers. A composition in progress (the input method's marked text) is
// part of the text and announced the same way, but not offered first: it is
// offered when it is committed.
//
// Ranges count UTF-16 code units, as the phone's strings do.
//
// The delegate and the handlers' targets are weak: a gone one is not called.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"

class ZTGLView;
class ZTTextField;

// A range of UTF-16 code units.
struct ZTTextRange {
    std::uint32_t location = 0;
    std::uint32_t length = 0;
};

// Asked and told by a text field; every call answers the platform's default
// unless overridden.
class ZTTextFieldDelegate {
public:
    virtual bool textFieldShouldBeginEditing(ZTTextField* /*field*/) { return true; }
    virtual void textFieldDidBeginEditing(ZTTextField* /*field*/) {}
    virtual bool textFieldShouldEndEditing(ZTTextField* /*field*/) { return true; }
    virtual void textFieldDidEndEditing(ZTTextField* /*field*/) {}
    virtual bool textFieldShouldClear(ZTTextField* /*field*/) { return true; }
    // The Done key.
    virtual bool textFieldShouldReturn(ZTTextField* /*field*/) { return true; }
    virtual bool textFieldShouldChangeCharactersInRange(ZTTextField* /*field*/, ZTTextRange /*range*/,
                                                        const std::string& /*replacement*/) {
        return true;
    }

protected:
    ~ZTTextFieldDelegate() = default;
};

// Keyboard kinds and keys the field asks for (stored; the desktop keyboard is one).
inline constexpr int kZTKeyboardTypeDefault = 0;
inline constexpr int kZTKeyboardTypeASCIICapable = 1;
inline constexpr int kZTReturnKeyDone = 9;
inline constexpr int kZTAutocorrectionTypeNo = 1;

class ZTTextField : public ZTObject {
    ZT_CLASS(ZTTextField)

public:
    // Autoreleased.
    static ZTTextField* textFieldWithFrame(CGRect frame);
    virtual bool initWithFrame(CGRect frame);

    // The text, the composition in progress included.
    std::string text() const { return text_ + markedText_; }
    // Replaces the text (ends any composition); no delegate call, no event.
    void setText(const std::string& text);
    // The composition in progress; empty when none.
    const std::string& markedText() const { return markedText_; }
    // The range of the composition in the text; none (false) without one.
    bool markedTextRange(ZTTextRange* range) const;

    // Weak; must be a ZTObject implementing ZTTextFieldDelegate (else none).
    ZTObject* delegate() const { return delegate_.get(); }
    void setDelegate(ZTObject* delegate);

    // `selector` of `target` is called with the field after every change of
    // the text by the keyboard. Raises ZTInvalidArgumentException when the
    // target is not of the selector's class.
    void addEditingChangedTarget(ZTObject* target, const ZTSelector<void(ZTObject*)>& selector);
    void removeEditingChangedTarget(ZTObject* target);

    // Focus: the field takes (answers true) or gives up the keyboard, asking
    // its delegate first. Taking it needs a view.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // The view the field lives in; set by ZTGLView::addSubview, cleared when
    // the view lets it go. Not retained: the view holds the field.
    ZTGLView* superview() const { return superview_; }
    void setSuperview(ZTGLView* view) { superview_ = view; }
    void removeFromSuperview();

    // ---- The keyboard's entry points (the view calls them on its first responder) ----
    void insertText(const std::string& text);
    void setMarkedText(const std::string& text);
    void deleteBackward();
    void pressReturn();

    // What the field asks the keyboard for (stored only).
    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
    int keyboardType() const { return keyboardType_; }
    void setKeyboardType(int type) { keyboardType_ = type; }
    int returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(int type) { returnKeyType_ = type; }
    int autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(int type) { autocorrectionType_ = type; }

protected:
    ~ZTTextField() override;

private:
    ZTTextFieldDelegate* delegateInterface() const;
    // Offers the replacement of `range` of the committed text; applies it when accepted.
    bool replace(ZTTextRange range, const std::string& replacement);
    void announceChange();

    struct Handler {
        ZTWeak<ZTObject> target;
        ZTSelector<void(ZTObject*)> selector;
    };

    std::string text_;
    std::string markedText_;
    ZTWeak<ZTObject> delegate_;
    std::vector<Handler> handlers_;
    ZTGLView* superview_ = nullptr;
    CGRect frame_ = CGRectZero;
    std::string placeholder_;
    int keyboardType_ = kZTKeyboardTypeDefault;
    int returnKeyType_ = 0;
    int autocorrectionType_ = 0;
};
