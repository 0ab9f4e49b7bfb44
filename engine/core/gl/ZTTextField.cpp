/*
 * Keeps the state of an editable text field: committed text plus an unfinished composition (the
 * marked text) that sits after it. Keyboard events come from the owning view and turn into edits
 * at the end of the text. Committed edits go through replace, where the delegate may refuse, and
 * then announceChange tells the registered handlers. Focus is recorded in the view, not here.
 * Positions are counted in UTF-16 units although the text is stored as UTF-8.
 */
#include "engine/core/gl/ZTTextField.h"

#include "engine/core/base/ZTText.h"
#include "engine/core/gl/ZTGLView.h"

ZTTextField* ZTTextField::textFieldWithFrame(CGRect frame) {
    return ztCreate<ZTTextField>(ZT_INIT(initWithFrame, frame));
}

bool ZTTextField::initWithFrame(CGRect frame) {
    frame_ = frame;
    return true;
}

ZTTextField::~ZTTextField() = default;

// A change made by code: the delegate is not asked and no handler is called.
void ZTTextField::setText(const std::string& text) {
    text_ = text;
    markedText_.clear();
}

bool ZTTextField::markedTextRange(ZTTextRange* range) const {
    if (markedText_.empty()) return false;
    if (range) {
        // With three units committed and two marked, the range is {3, 2}. The caller's range is
        // left untouched when there is no composition.
        range->location = static_cast<std::uint32_t>(ztUTF16Length(text_));
        range->length = static_cast<std::uint32_t>(ztUTF16Length(markedText_));
    }
    return true;
}

void ZTTextField::setDelegate(ZTObject* delegate) {
    // An object that does not implement ZTTextFieldDelegate is stored as null, not kept for later.
    delegate_ = dynamic_cast<ZTTextFieldDelegate*>(delegate) ? delegate : nullptr;
}

ZTTextFieldDelegate* ZTTextField::delegateInterface() const {
    return dynamic_cast<ZTTextFieldDelegate*>(delegate_.get());
}

void ZTTextField::addEditingChangedTarget(ZTObject* target, const ZTSelector<void(ZTObject*)>& selector) {
    if (!target || !selector) return;
    selector.checkTarget(target, "ZTTextField::addEditingChangedTarget");
    for (const Handler& h : handlers_) {
        // The same target and selector pair registers once, so a handler is not called twice for
        // one change.
        if (h.target.refersTo(target) && h.selector == selector) return;
    }
    handlers_.push_back({ZTWeak<ZTObject>(target), selector});
}

void ZTTextField::removeEditingChangedTarget(ZTObject* target) {
    // Also sweeps out entries whose target has already gone.
    std::erase_if(handlers_, [&](const Handler& h) { return h.target.refersTo(target) || h.target.expired(); });
}

bool ZTTextField::isFirstResponder() const { return superview_ && superview_->firstResponder() == this; }

bool ZTTextField::becomeFirstResponder() {
    if (!superview_) return false;
    if (isFirstResponder()) return true;
    Ref<ZTTextField> keep(this);
    if (ZTTextFieldDelegate* d = delegateInterface(); d && !d->textFieldShouldBeginEditing(this)) return false;
    ZTGLView* view = superview_;
    // The new field's delegate was asked first, so a refusal there leaves the previous field
    // editing undisturbed. The previous field can refuse as well and then keeps the keyboard.
    if (ZTTextField* previous = view->firstResponder(); previous && !previous->resignFirstResponder()) return false;
    view->setFirstResponder(this);
    if (ZTTextFieldDelegate* d = delegateInterface()) d->textFieldDidBeginEditing(this);
    return true;
}

bool ZTTextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    Ref<ZTTextField> keep(this);
    if (ZTTextFieldDelegate* d = delegateInterface(); d && !d->textFieldShouldEndEditing(this)) return false;
    // A composition in progress ends with the focus.
    markedText_.clear();
    // The delegate call above may have taken the field out of its view, so the superview is
    // checked again.
    if (superview_) superview_->setFirstResponder(nullptr);
    if (ZTTextFieldDelegate* d = delegateInterface()) d->textFieldDidEndEditing(this);
    return true;
}

void ZTTextField::removeFromSuperview() {
    if (!superview_) return;
    superview_->removeSubview(this);
}

// Asks the delegate while the old text is still in place, then splices. On "abc", range {2, 1}
// with an empty replacement leaves "ab". Announcing is left to the caller.
bool ZTTextField::replace(ZTTextRange range, const std::string& replacement) {
    if (ZTTextFieldDelegate* d = delegateInterface();
        d && !d->textFieldShouldChangeCharactersInRange(this, range, replacement))
        return false;
    const std::size_t total = ztUTF16Length(text_);
    text_ = ztUTF16Substring(text_, 0, range.location) + replacement +
            ztUTF16Substring(text_, range.location + range.length, total);
    return true;
}

void ZTTextField::announceChange() {
    // A handler may remove handlers or let the field go.
    Ref<ZTTextField> keep(this);
    // Iterates over a copy: a handler removed during the round is still called in it, and one
    // added waits for the next change.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
        if (Ref<ZTObject> target = h.target.lock()) h.selector(target.get(), this);
    }
}

void ZTTextField::insertText(const std::string& text) {
    if (text.empty()) return;
    Ref<ZTTextField> keep(this);
    const bool composing = !markedText_.empty();
    // Cleared before the delegate is asked, so it sees only committed text. With "ab" committed
    // and "cd" marked, committing "X" gives "abX" and a single announcement.
    markedText_.clear();
    const auto end = static_cast<std::uint32_t>(ztUTF16Length(text_));
    // A refused commit drops the composition: the text shown changed back.
    if (replace(ZTTextRange{end, 0}, text) || composing) announceChange();
}

void ZTTextField::setMarkedText(const std::string& text) {
    // Repeated composition events with the same text are not announced again. The delegate has no
    // say until the text is committed.
    if (text == markedText_) return;
    markedText_ = text;
    announceChange();
}

void ZTTextField::deleteBackward() {
    Ref<ZTTextField> keep(this);
    if (!markedText_.empty()) {
        // The input method deletes inside its composition itself.
        return;
    }
    const std::vector<std::string_view> characters = ztUTF8Characters(text_);
    if (characters.empty()) return;
    // Removes a whole character, not one unit. In "a" followed by an emoji of two units, end is 3
    // and the range is {1, 2}.
    const auto units = static_cast<std::uint32_t>(ztUTF16Length(characters.back()));
    const auto end = static_cast<std::uint32_t>(ztUTF16Length(text_));
    if (replace(ZTTextRange{end - units, units}, std::string())) announceChange();
}

void ZTTextField::pressReturn() {
    Ref<ZTTextField> keep(this);
    // Return adds no line break and does not end editing by itself; both are up to the delegate.
    if (ZTTextFieldDelegate* d = delegateInterface()) d->textFieldShouldReturn(this);
}
