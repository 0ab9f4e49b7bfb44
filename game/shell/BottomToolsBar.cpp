/*
 * Runs one shared tool bar of four counters and a button, rearranged for whichever purpose asks
 * for it. showFor records the layer, has load rebuild the children, applies the purpose's row of
 * the layout table, and ends in show, which blanks the counters and attaches the bar. A screen
 * therefore has to set its texts after showFor, since earlier ones are lost. Entering and leaving
 * the stage hides and shows BottomBar, so the two take turns, and a button click goes to the
 * commander.
 */
#include "game/shell/BottomToolsBar.h"

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"
#include "game/shell/BottomBar.h"

namespace {

// Used by both load and showFor: a purpose changes the frame, the counters and the button, but not
// where the bar stands.
constexpr CGPoint kBarAt{0, -220};
// Where the counters and the button stand after a build, before a purpose places them.
constexpr CGPoint kLabelAAt{-60, -222};
// Also the starting place of the third and fourth counters, which are built hidden.
constexpr CGPoint kLabelBAt{55, -222};
constexpr CGPoint kButtonAt{110, -222};

}  // namespace

// Rows are looked up by Purpose value, so their order must follow that enum. Hidden counters still
// need a position, because showFor places all four. The "HeroUpgradeToolbar" row shows them as a
// grid: the first two at y -211.5, the last two at -229.5, in columns at x -72 and 48.
const std::array<BottomToolsBar::Layout, BottomToolsBar::kPurposeCount>& BottomToolsBar::layouts() {
    static const std::array<Layout, kPurposeCount> table{{
        {"SelectCardToolBar", {{{-60, -222}, {55, -222}, {55, -222}, {55, -222}}}, {true, false, false, false},
         {110, -222}},
        {"SelectCardToolBar2", {{{-60, -222}, {55, -222}, {55, -222}, {55, -222}}}, {true, true, false, false},
         {110, -222}},
        {"HeroUpgradeToolbar", {{{-72, -211.5f}, {48, -211.5f}, {-72, -229.5f}, {48, -229.5f}}},
         {true, true, true, true}, {116, -222}},
        {"SelectCardToolBar3", {{{-72, -222}, {43, -222}, {55, -222}, {55, -222}}}, {true, true, false, false},
         {110, -222}},
        {"LearnToolbar", {{{-72, -222}, {48, -222}, {55, -222}, {55, -222}}}, {true, true, false, false},
         {116, -222}},
    }};
    return table;
}

BottomToolsBar* BottomToolsBar::sharedBottomToolsBar() {
    // Made once, also on concurrent first calls; lives as long as the process.
    static BottomToolsBar* shared = ztMake<BottomToolsBar>().detach();
    return shared;
}

namespace {

// The bar's frames are in the list sheet. Checked at every build, not only
// when the bar is made: the sprite policy may have released the sheet since.
void loadListSheet() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // This single frame stands for the whole sheet; the plist is read only when it is absent.
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) {
        frames->addSpriteFramesWithFile("List_Sheet.plist");
    }
}

}  // namespace

bool BottomToolsBar::init() {
    if (!ZTLayer::init()) return false;
    loadListSheet();
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

void BottomToolsBar::load() {
    Ref<BottomToolsBar> keep(this);
    // A bar built before is emptied and detached first; otherwise a second set of labels and
    // buttons would pile up on the old one. The bar is left without a parent here, and show
    // attaches it.
    if (running_) {
        removeAllChildrenWithCleanup(true);
        removeFromParentAndCleanup(true);
    }
    loadListSheet();
    const Helper* helper = Helper::sharedHelper();
    toolBar_ = ui::addSprite(this, "SelectCardToolBar", helper->cp(kBarAt.x, kBarAt.y));

    const ui::TextStyle style{.size = kFontSize, .colour = kTextColour};
    labels_[0] = ui::addLabel(this, "0/0", style, helper->cp(kLabelAAt.x, kLabelAAt.y));
    labels_[1] = ui::addLabel(this, "0/4", style, helper->cp(kLabelBAt.x, kLabelBAt.y));
    for (std::size_t i = 2; i < labels_.size(); ++i) {
        labels_[i] = ui::addLabel(this, "0/4", style, helper->cp(kLabelBAt.x, kLabelBAt.y));
        labels_[i]->setVisible(false);
    }

    saveItem_ = ui::addButton(this,
                              {.normal = "SelectCardToolBarButtonOff",
                               .pressed = "SelectCardToolBarButtonOn",
                               .priority = kTouchPriority},
                              helper->cp(kButtonAt.x, kButtonAt.y), this, ZT_SELECTOR(BottomToolsBar, bTBClick));
    running_ = true;
}

void BottomToolsBar::showFor(Purpose purpose, ZTLayer* layer) {
    Ref<BottomToolsBar> keep(this);
    const Layout& layout = layouts()[std::size_t(purpose)];
    const Helper* helper = Helper::sharedHelper();
    parentLayer_ = layer;
    // Has to come before the lines below, because it replaces toolBar_, labels_ and saveItem_ and
    // makes sure the sheet with the frames is loaded.
    load();
    // If the frame is not found, the bar keeps the "SelectCardToolBar" picture that load gave it.
    if (ZTSpriteFrame* frame = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(layout.frame)) {
        toolBar_->setDisplayFrame(frame);
    }
    toolBar_->setPosition(helper->cp(kBarAt.x, kBarAt.y));
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setPosition(helper->cp(layout.labels[i].x, layout.labels[i].y));
        labels_[i]->setVisible(layout.shown[i]);
        labels_[i]->setColor(kTextColour);
    }
    // The position goes to the menu around the button, not to the item itself. It replaces
    // kButtonAt: x moves from 110 to 116 for "LearnToolbar", for example.
    ui::menuOf(saveItem_.get())->setPosition(helper->cp(layout.button.x, layout.button.y));
    show();
}

void BottomToolsBar::show() {
    // Every counter is blank until the screen fills it (the build's "0/0" and
    // "0/4" are never the screen's figures).
    for (const Ref<ZTLabelTTF>& label : labels_) {
        // The check lets show run before any build, when the labels are still null.
        if (label) label->setString(" ");
    }
    setPosition(CGPointZero);
    setVisible(true);
    setZOrder(kZOrder);
    // A screen that is gone has no place for the bar.
    if (ZTLayer* layer = parentLayer_.get()) layer->addChild(this, kZOrder);
}

void BottomToolsBar::setOneText(const std::string& a) {
    if (labels_[0]) labels_[0]->setString(a);
}

void BottomToolsBar::setTwoText(const std::string& a, const std::string& b) {
    setOneText(a);
    if (labels_[1]) labels_[1]->setString(b);
}

// The setters build on each other: four calls two, and two calls one. Text given to a counter the
// purpose hides is stored but not seen, as with c and d under "SelectCardToolBar2".
void BottomToolsBar::setFourText(const std::string& a, const std::string& b, const std::string& c,
                                 const std::string& d) {
    setTwoText(a, b);
    if (labels_[2]) labels_[2]->setString(c);
    if (labels_[3]) labels_[3]->setString(d);
}

void BottomToolsBar::bTBClick(ZTObject*) {
    Ref<BottomToolsBar> keep(this);
    // Held for the whole call, as is the bar, since the receiver may close the bar from inside it.
    // If the commander is gone or does not implement the interface, the cast gives null and the
    // click is dropped.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<BottomToolsBarCommander*>(commander.get())) receiver->bottomToolsClick(this);
}

void BottomToolsBar::close() {
    Ref<BottomToolsBar> keep(this);
    // Hiding applies even to a bar that was never built; the removal below needs a build.
    setVisible(false);
    if (!running_) return;
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

void BottomToolsBar::onEnter() {
    // Hidden before this bar enters and shown again only after it has left. The hide also closes
    // the flying notifiers, and the show in onExit does not bring them back.
    BottomBar::sharedBottomBar()->hide();
    ZTLayer::onEnter();
}

void BottomToolsBar::onExit() {
    ZTLayer::onExit();
    BottomBar::sharedBottomBar()->show();
}

bool BottomToolsBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Before the first build there is no toolBar_, so no touch is claimed.
    return toolBar_ && ui::touchInBox(toolBar_.get(), touch, false);
}
