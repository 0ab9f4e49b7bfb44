/*
 * Shows an editable text as a label in the scene while a platform text field placed off screen
 * takes the keyboard's input. A touch on the background sprite attaches this node to the field;
 * each accepted edit is then copied to realString_ and to the label, as bullets for a password. A
 * timer blinks the caret, which is a real character at the end of the label's text. So
 * showingTicker_ must agree with that text, and the caret must be gone before the label is read
 * back as input.
 */
#include "engine/render/labels/ZTTextInput.h"

#include "engine/core/base/ZTText.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"

namespace {

constexpr const char* kBullet = "\u25CF";
constexpr const char* kCaret = "|";

std::string bullets(std::uint32_t count) {
    std::string out;
    // The bullet takes three bytes in UTF-8.
    out.reserve(std::size_t(count) * 3);
    for (std::uint32_t i = 0; i < count; ++i) out += kBullet;
    return out;
}

// The text without its last character.
std::string dropLastCharacter(const std::string& text) {
    // Cuts the whole last character, which may be several bytes long, so the result stays valid
    // UTF-8. The empty text comes back as it is.
    const std::vector<std::string_view> characters = ztUTF8Characters(text);
    if (characters.empty()) return text;
    return text.substr(0, text.size() - characters.back().size());
}

bool endsWithCaret(const std::string& text) { return !text.empty() && text.back() == '|'; }

}  // namespace

ZTTextInput* ZTTextInput::textFieldWithSprite(ZTSprite* sprite, const std::string& holder, CGSize size,
                                              const std::string& fontName, float fontSize, int type) {
    return ztCreate<ZTTextInput>(ZT_INIT(initTextFieldWithSprite, sprite, holder, size, fontName, fontSize, type));
}

// Fails when the node or the label cannot be made. The platform field is created after both, so
// the destructor must cope with a node that has none.
bool ZTTextInput::initTextFieldWithSprite(ZTSprite* sprite, const std::string& holder, CGSize size,
                                          const std::string& fontName, float fontSize, int type) {
    if (!ZTNode::init()) return false;
    ZTDirector* director = ZTDirector::sharedDirector();
    const CGSize win = director->winSize();

    realString_.clear();
    sharedTextField = false;
    isOpen_ = false;
    isClicked = false;
    setedRealColor = false;
    isInputEnabled = true;
    usedType_ = type;
    inputItem = sprite;
    // An empty holder becomes one space, because a label with the empty text has a zero content
    // size and initContent takes the node's size from the label.
    holdString_ = holder.empty() ? std::string(" ") : holder;

    ZTLabelTTF* label =
        type == 1 ? ZTLabelTTF::labelWithString(holdString_, fontName, fontSize, size, kZTTextAlignmentLeft,
                                                kZTVerticalTextAlignmentCenter, kZTLineBreakModeHeadTruncation)
                  : ZTLabelTTF::labelWithString(holdString_, fontName, fontSize, size, kZTTextAlignmentLeft,
                                                kZTVerticalTextAlignmentCenter);
    if (!label) return false;
    label_ = label;
    label_->setColor(ztColor3B{0, 0, 0});
    if (sprite) label_->setPosition(CGPointMake(sprite->position().x + 2, sprite->position().y));

    // Off screen: the field only gathers the keyboard's input.
    textField_ = ZTTextField::textFieldWithFrame(CGRect{{2 * win.width, 2 * win.height}, size});
    textField_->setAutocorrectionType(kZTAutocorrectionTypeNo);
    // Types 0 and 2 keep the field's default keyboard.
    if (type != 0 && type != 2) textField_->setKeyboardType(kZTKeyboardTypeASCIICapable);
    textField_->setReturnKeyType(kZTReturnKeyDone);
    if (!holder.empty()) textField_->setPlaceholder(holder);
    if (ZTGLView* view = director->view()) view->addSubview(textField_.get());

    initContent();
    return true;
}

ZTTextInput::~ZTTextInput() {
    // The hidden field goes with the node: no more keyboard for it, no calls back.
    if (textField_) {
        textField_->removeEditingChangedTarget(this);
        // A delegate that some other object has set on the field since is left in place.
        if (textField_->delegate() == this || !textField_->delegate()) textField_->setDelegate(nullptr);
        textField_->removeFromSuperview();
    }
}

// Needs label_, so it runs at the end of the init. The backdrop is added first, at the same order
// as the label, and is seen only in debug mode.
void ZTTextInput::initContent() {
    setContentSize(label_->contentSize());
    const CGSize size = contentSize();
    ZTLayerColor* backdrop = ZTLayerColor::layerWithColor(ztColor4B{120, 0, 50, 255}, size.width, size.height);
    backdrop->setVisible(debugMode_);
    addChild(backdrop, 0, kZTTextInputBackdropTag);
    addChild(label_.get());
}

// The flag is kept even when there is no backdrop yet; initContent reads it when it makes one.
void ZTTextInput::setDebugMode(bool debugMode) {
    debugMode_ = debugMode;
    if (ZTNode* backdrop = getChildByTag(kZTTextInputBackdropTag)) backdrop->setVisible(debugMode);
}

// An object that does not implement ZTTextInputDelegate clears the delegate, just as null does.
void ZTTextInput::setDelegate(ZTObject* delegate) {
    delegate_ = dynamic_cast<ZTTextInputDelegate*>(delegate) ? delegate : nullptr;
}

ZTTextInputDelegate* ZTTextInput::delegateInterface() const {
    return dynamic_cast<ZTTextInputDelegate*>(delegate_.get());
}

void ZTTextInput::setHoldColor(ztColor3B color) {
    holdColor = color;
    label_->setColor(color);
}

// The colour is not applied here: it shows at the next setText, or when a touch clears the
// placeholder. The flag lets setText leave the label's colour alone until a real colour has been
// given.
void ZTTextInput::setRealColor(ztColor3B color) {
    realColor = color;
    setedRealColor = true;
}

// The length that maxLength_ is compared with: UTF-16 units, with each ideograph from U+4E00 to
// U+9FA5 counted twice. "a中" has two units and one ideograph, so it gives 3.
std::uint32_t ZTTextInput::lenghtWithString(const std::string& text) {
    std::uint32_t ideographs = 0;
    for (std::string_view c : ztUTF8Characters(text)) {
        const char32_t code = ztCodePoint(c);
        if (c.size() == 3 && code >= 0x4E00 && code <= 0x9FA5) ++ideographs;
    }
    return static_cast<std::uint32_t>(ztUTF16Length(text)) + ideographs;
}

// Works in UTF-16 units and treats marked text, still being composed, as replaced by the input.
// With 5 units in the field, 2 of them marked, a 3-unit text gives 5 - 2 + 3 = 6.
std::int32_t ZTTextInput::lengthWithInRange(ZTTextRange range, const std::string& text) const {
    const auto fieldLength = static_cast<std::int32_t>(ztUTF16Length(textField_->text()));
    ZTTextRange marked;
    const bool hasMarked = textField_->markedTextRange(&marked);
    const auto markedLength = static_cast<std::int32_t>(marked.length);
    std::int32_t base = hasMarked ? 0 : fieldLength;
    if (!text.empty()) {
        const auto textLength = static_cast<std::int32_t>(ztUTF16Length(text));
        if (hasMarked) {
            base += fieldLength - markedLength;
            if (textLength > 1) return base + textLength;
        }
        return base + 1;
    }
    if (fieldLength == 0) return base;
    // Deleting inside marked text takes one unit off: 5 units with 2 marked give 5 - 2 + 1 = 4,
    // and with 1 marked 5 - 1 = 4.
    if (hasMarked) return fieldLength + base - markedLength + (markedLength > 1 ? 1 : 0);
    return static_cast<std::int32_t>(ztUTF16Length(ztUTF16Substring(textField_->text(), 0, range.location)));
}

// The count matters only for a password; otherwise the text is shown as it is.
void ZTTextInput::showText(const std::string& text, std::uint32_t count) {
    label_->setString(password_ ? bullets(count) : text);
}

void ZTTextInput::showPlaceholderIfEmpty() {
    if (label_->string().empty() && !holdString_.empty()) {
        label_->setString(holdString_);
        label_->setColor(holdColor);
    }
}

void ZTTextInput::setText(const std::string& text) {
    realString_ = text;
    textField_->setText(text);
    showText(text, static_cast<std::uint32_t>(ztUTF16Length(text)));
    // The label was just given a text without a caret. Were the flag still set, the next tick
    // would cut off the text's last character.
    showingTicker_ = false;
    if (setedRealColor) label_->setColor(realColor);
}

// True lets the next touch open the field wherever it lands; false closes a field that has been
// opened.
void ZTTextInput::setClicked(bool clicked) {
    isClicked = clicked;
    if (!clicked && isOpen_) {
        hideTextField();
        showPlaceholderIfEmpty();
    }
}

void ZTTextInput::onEnter() {
    ZTDirector* director = ZTDirector::sharedDirector();
    if (ZTTouchDispatcher* dispatcher = director->touchDispatcher())
        dispatcher->addTargetedDelegate(this, kZTTextInputHandlerPriority, true);
    // Half a second for each caret state; onExit must unschedule the same selector.
    director->scheduler()->scheduleSelector(ZT_SELECTOR(ZTTextInput, updateTicker), this, 0.5f, false);
    ZTNode::onEnter();
}

void ZTTextInput::onExit() {
    // Gives up the keyboard while the node is still set up. The delegate hears textFieldDidReturn
    // here too, even if the field was never opened.
    hideTextField();
    ZTDirector* director = ZTDirector::sharedDirector();
    if (ZTTouchDispatcher* dispatcher = director->touchDispatcher()) dispatcher->removeDelegate(this);
    director->scheduler()->unscheduleSelector(ZT_SELECTOR(ZTTextInput, updateTicker), this);
    ZTNode::onExit();
}

bool ZTTextInput::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!isInputEnabled) return false;
    const CGPoint p = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
    bool inside = false;
    // The sprite's position is taken as its centre. Without a sprite nothing counts as inside, so
    // only setClicked(true) can open the field.
    if (ZTSprite* background = inputItem.get()) {
        const CGPoint at = background->position();
        const CGSize size = background->contentSize();
        const CGRect r{{at.x - size.width * 0.5f, at.y - size.height * 0.5f}, size};
        inside = p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
                 p.y < r.origin.y + r.size.height;
    }
    // A touch elsewhere closes an opened field but is not claimed, so other touch handlers can
    // still get it.
    if (!inside && !isClicked) {
        if (!isOpen_) return false;
        hideTextField();
        showPlaceholderIfEmpty();
        return false;
    }

    textField_->setDelegate(this);
    // Attaching to the field takes the caret away, so it never reaches the text.
    if (showingTicker_) updateTicker(0);
    textField_->becomeFirstResponder();
    // The placeholder is ordinary label text, so it has to go before the label is read below, or
    // it would become the user's text.
    if (label_->string() == holdString_) {
        label_->setString("");
        label_->setColor(realColor);
    }
    // A password label holds only bullets, so the text kept in realString_ is used instead.
    if (!password_) realString_ = label_->string();
    textField_->setText(realString_);
    isOpen_ = true;
    if (usedType_ == 0) textField_->addEditingChangedTarget(this, ZT_SELECTOR(ZTTextInput, textFieldEditChanged));
    // A setClicked(true) is good for one touch.
    isClicked = false;
    return true;
}

void ZTTextInput::hideTextField() {
    // The delegate's callback may release this node; the reference keeps it alive until the method
    // returns.
    Ref<ZTTextInput> keep(this);
    if (usedType_ == 0) textField_->removeEditingChangedTarget(this);
    textField_->resignFirstResponder();
    if (ZTTextInputDelegate* d = delegateInterface()) d->textFieldDidReturn(this);
}

// Unlike updateTicker it checks that the text really ends with the caret, and it does not depend
// on hidingTicker.
void ZTTextInput::takeCaretAway() {
    if (!showingTicker_) return;
    showingTicker_ = false;
    if (endsWithCaret(label_->string())) label_->setString(dropLastCharacter(label_->string()));
}

bool ZTTextInput::textFieldShouldReturn(ZTTextField* /*field*/) {
    hideTextField();
    return true;
}

bool ZTTextInput::textFieldShouldEndEditing(ZTTextField* /*field*/) {
    // The caret goes before editing ends, so it does not stay in the label once the field is
    // inactive.
    takeCaretAway();
    return true;
}

void ZTTextInput::updateTicker(float /*dt*/) {
    // A new caret appears only while the field is active for this node, but one already shown may
    // be removed at any time.
    if (!showingTicker_ && !(textField_->isFirstResponder() && textField_->delegate() == this)) return;
    // An edit sets hidingTicker to skip one tick, so the caret returns between half a second and a
    // second after the last key.
    if (hidingTicker) {
        hidingTicker = false;
        return;
    }
    showingTicker_ = !showingTicker_;
    const std::string& shown = label_->string();
    if (showingTicker_) {
        label_->setString(shown + kCaret);
    } else if (!shown.empty()) {
        label_->setString(dropLastCharacter(shown));
    }
}

// Asked before the field changes, so the new text is worked out here: "abcd" with the range at 1
// of length 2 and the replacement "X" gives "aXd". The delegate may refuse first, and then nothing
// changes.
bool ZTTextInput::textFieldShouldChangeCharactersInRange(ZTTextField* field, ZTTextRange range,
                                                         const std::string& replacement) {
    if (ZTTextInputDelegate* d = delegateInterface();
        d && !d->textFieldShouldChangeCharactersInRange(this, range, replacement))
        return false;

    const std::string current = field->text();
    const std::size_t total = ztUTF16Length(current);
    const std::string next = ztUTF16Substring(current, 0, range.location) + replacement +
                             ztUTF16Substring(current, range.location + range.length, total);
    // A maxLength_ of 0 means no limit. With a maximum of 4, "中中" already counts 4, so one more
    // letter is refused.
    const std::uint32_t n = lenghtWithString(next);

    if (showingTicker_) {
        updateTicker(0);
        if (n == 0 && replacement.empty()) return false;
    }
    // An edit that would go past the maximum is refused whole; deletions pass.
    if (maxLength_ != 0 && n > maxLength_ && !replacement.empty()) return false;

    realString_ = next;
    showText(next, n);
    hidingTicker = true;
    return true;
}

// Registered for type 0 only. It runs after the field has changed, so it reads the text as it now
// stands; when that is over the maximum, realString_ and the label keep their last accepted text.
void ZTTextInput::textFieldEditChanged(ZTObject* sender) {
    auto* field = dynamic_cast<ZTTextField*>(sender);
    if (!field) return;
    const std::string t = field->text();
    const std::uint32_t n = lenghtWithString(t);
    if (showingTicker_) {
        updateTicker(0);
        if (n == 0) return;
    }
    if (maxLength_ != 0 && n > maxLength_) return;
    realString_ = t;
    showText(t, n);
    hidingTicker = true;
}
