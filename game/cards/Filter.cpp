/*
 * Builds the sort pop-up's buttons and passes the tapped one on as a label and a code. show leaves
 * the previous layer, rebuilds the children, picks the button that fits the type and attaches the
 * pop-up to the new node. Each button's block calls filterConfirm, which looks the string up with
 * filterChoice, tells the bar, then the list screen, and closes.
 */
#include "game/cards/Filter.h"

#include <array>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/FilterCode.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kTitleColour{67, 16, 0};
constexpr float kRowPadding = 20;

// The button string is the key filterChoice looks up, so it must match a row there or the tap
// counts as "default".
struct ButtonArt {
    const char* button;
    const char* normal;
    const char* pressed;
};

// One framed button that confirms its own string.
ZTMenuItemImage* makeButton(Filter* filter, const ButtonArt& art) {
    ZTSprite* normal = ZTSprite::spriteWithSpriteFrameName(art.normal);
    ZTSprite* pressed = ZTSprite::spriteWithSpriteFrameName(art.pressed);
    // Copied into the block, because the ButtonArt passed in is a temporary that is gone long
    // before a tap.
    const std::string choice = art.button;
    // The pop-up lives for the run: the block may hold it plainly.
    return ztCreate<ZTMenuItemImage>(ZT_INIT(initWithNormalSprite, static_cast<ZTNode*>(normal),
                                             static_cast<ZTNode*>(pressed), static_cast<ZTNode*>(nullptr),
                                             ZTMenuItemBlock([filter, choice](ZTMenuItem*) {
                                                 filter->filterConfirm(choice);
                                             })));
}

ZTMenu* addMenu(ZTNode* parent, std::initializer_list<ZTMenuItem*> items, CGPoint position) {
    ZTMenu* menu = ZTMenu::menuWithItems(items);
    // A menu with a later priority than the pop-up would get no touches, as the pop-up swallows
    // them first.
    menu->setTouchPriority(Filter::kTouchPriority);
    menu->setPosition(position);
    parent->addChild(menu);
    return menu;
}

}  // namespace

Filter* Filter::sharedFilter() { return sharedPopUp<Filter>(); }

bool Filter::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the pop-up enters, before its menus: they are asked first.
    enableOneByOneTouches(kTouchPriority, true);
    setAnchorPoint(CGPointZero);
    return true;
}

// The pop-up's face, made anew at every show: the one instance outlives the
// screens, and the sprite policy may have released its sheets since the last.
void Filter::buildChildren() {
    // This also destroys the menus timeMenu_ and orangeMenu_ point to; both pointers are stale
    // until they are set again below.
    removeAllChildrenWithCleanup(true);
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One sample frame stands for each sheet. The checks must come before the first sprite, since
    // everything below is made by frame name.
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) frames->addSpriteFramesWithFile("List_Sheet.plist");
    if (!frames->checkSpriteFrameByName("FilterWhiteOff")) frames->addSpriteFramesWithFile("Filter_Sheet.plist");

    ui::addSprite(this, "AlertBorder", CGPointZero);
    ui::addLabel(this, kTitle, {.size = 14, .colour = kTitleColour, .box = {200, 30}}, CGPointMake(0, 42));

    ZTMenu* colours = addMenu(this,
                              {makeButton(this, {"white", "FilterWhiteOff", "FilterWhiteOn"}),
                               makeButton(this, {"green", "FilterGreenOff", "FilterGreenOn"}),
                               makeButton(this, {"blue", "FilterBlueOff", "FilterBlueOn"})},
                              CGPointMake(0, 12));
    colours->alignItemsHorizontallyWithPadding(kRowPadding);
    addMenu(this, {makeButton(this, {"default", "FilterDefaultOff", "FilterDefaultOn"})}, CGPointMake(-80, -28));
    // Shares its position with the orange menu made next, so one of the two has to be hidden; show
    // does that.
    timeMenu_ = addMenu(this, {makeButton(this, {"time", "FilterTimeOff", "FilterTimeOn"})}, CGPointMake(0, -28));
    orangeMenu_ = addMenu(this, {makeButton(this, {"orange", "FilterOrangeOff", "FilterOrangeOn"})}, CGPointMake(0, -28));
    addMenu(this, {makeButton(this, {"purple", "FilterPurpleOff", "FilterPurpleOn"})}, CGPointMake(80, -28));
}

void Filter::show(ZTNode* parentLayer, int type) {
    if (!parentLayer) return;
    // Holds a reference while the pop-up changes parents, as the old layer gives up its own on
    // removal.
    Ref<Filter> keep(this);
    leaveLastLayer();
    parentLayer_ = parentLayer;
    callType_ = type;
    buildChildren();
    // Just one of the pair is visible: type 1 shows orange, any other value shows time.
    orangeMenu_->setVisible(type == 1);
    timeMenu_->setVisible(type != 1);
    opened();
    const Helper* helper = Helper::sharedHelper();
    setPosition(CGPointMake(helper->winSizeW(), helper->winSizeH()));
    setVisible(true);
    parentLayer->addChild(this, kZOrder);
    FoundationUI::shared().closeLoading(parentLayer);
}

// Runs inside the tapped item's own block, hence the reference held until close has returned. For
// example, "orange" sends "橙色" to the bar and "5" to the list screen. Either receiver may be
// missing without holding up the other or the closing.
void Filter::filterConfirm(const std::string& button) {
    Ref<Filter> keep(this);
    // Looked up before the receivers run, so the button string, which belongs to the tapped item,
    // is not read after their code.
    const FilterChoice choice = filterChoice(button);
    if (auto* bar = dynamic_cast<FilterSelectedListener*>(parentLayer_.get())) bar->filterSelected(choice.label);
    if (auto* commander = dynamic_cast<FilterLoadCommander*>(parentCommander_.get())) commander->filterLoad(choice.code);
    close();
}

bool Filter::ztTouchBegan(ZTTouch*, ZTEvent*) {
    // Every touch its buttons do not take ends here.
    return running();
}
