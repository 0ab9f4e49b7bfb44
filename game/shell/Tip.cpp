/*
 * Fills one shared panel with either of two dialogs: the list of places where evolve materials
 * drop, or the fishing dialog, where a fish is eaten or packed and a box can be bought. An opening
 * stores its layer and thisSelTag_, calls load to take down the last opening and make an empty
 * infoLayer_, fills that and ends with show. The dimmer and background stay for the next opening,
 * while infoLayer_ goes with the old one. The fishing dialog is built only once the goods list has
 * arrived. Replies come back through sharedTip() and may find the panel closed or showing the
 * other dialog.
 */
#include "game/shell/Tip.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/TipMaid.h"
#include "game/shell/TopBar.h"
#include "platform/kit/Analytics.h"

namespace {

constexpr ztColor3B kWhite{255, 255, 255};
constexpr ztColor3B kBlack{0, 0, 0};
constexpr ztColor3B kGrey{119, 119, 119};
constexpr ztColor3B kGold{255, 212, 48};
constexpr ztColor3B kOrangeOutline{150, 0, 0};

std::string text(const nlohmann::json& record, const char* key) { return ztJsonString(ztJsonMember(record, key)); }

// A label of the style at the position in the parent with an outline under
// it (answered through `stroke`), both at z.
ZTLabelTTF* addStrokedLabel(ZTNode* parent, const std::string& content, const ui::TextStyle& style, CGPoint position,
                            int z, Ref<ZTRenderTexture>* stroke) {
    // The label gets its place before the outline is made from it, as nothing here places the
    // outline. When createStroke gives none, the caller's reference becomes null, which showCount
    // and showWrappingButtons test for.
    ZTLabelTTF* label = ui::makeLabel(content, style);
    label->setPosition(position);
    ZTRenderTexture* outline = Helper::sharedHelper()->createStroke(label, 1.0f, kBlack);
    if (outline) parent->addChild(outline, z);
    parent->addChild(label, z + 1);
    if (stroke) *stroke = outline;
    return label;
}

}  // namespace

Tip* Tip::sharedTip() { return sharedPopUp<Tip>(); }

bool Tip::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the panel enters, before its buttons.
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

// ---- The frame of every dialog ------------------------------------------------------------

void Tip::makeChildren() {
    blackBg_ = TipMaid::addDimmer(this);
    tipBG_ = ui::addSprite(this, "TipBG", CGPointZero);
    initChildren_ = true;
}

void Tip::clearOpening() {
    if (infoLayer_) {
        infoLayer_->removeFromParentAndCleanup(true);
        infoLayer_ = nullptr;
    }
    clearWrapping(cheaper_);
    clearWrapping(advanced_);
}

// Forgets the nodes but keeps goods: goodsListFinished fills it before makeFishInfo calls load,
// and load may come through here to take down the last opening. Clearing it would leave both
// columns empty.
void Tip::clearWrapping(Wrapping& column) {
    column.numLabel = nullptr;
    column.numLabelStroke = nullptr;
    column.takeOutBtn = nullptr;
    column.buyBtn = nullptr;
    column.rmbIcon = nullptr;
    column.priceLabel = nullptr;
    column.priceLabelStroke = nullptr;
}

void Tip::load() {
    // Comes first, while infoLayer_ still points at the old content: clearOpening removes that
    // layer through it. Were it replaced before, the old content would stay on the panel under the
    // new.
    leaveLastLayer();
    TipMaid::loadArt();
    // The titles' sheet too when the tip sheet came without it: the fishing
    // page and the shop draw from the tip sheet alone.
    ui::loadSheet("TipTitleGetFish", "TipTitle_Sheet.plist");
    if (!initChildren_) makeChildren();
    infoLayer_ = ZTLayer::node();
    infoLayer_->setAnchorPoint(CGPointZero);
    addChild(infoLayer_.get());
}

void Tip::show() {
    ZTNode* layer = parentLayer_.get();
    if (!layer) return;
    opened();
    setAnchorPoint(CGPointZero);
    setPosition(Helper::sharedHelper()->cp(0, 0));
    setScale(0.01f);
    layer->addChild(this, kZOrder);
    runAction(ZTSequence::actions({ZTScaleTo::actionWithDuration(0.2f, 1.1f), ZTScaleTo::actionWithDuration(0.2f, 1.0f)}));
}

void Tip::closeClick(ZTObject*) { close(); }

bool Tip::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (TipMaid::touchInside(tipBG_.get(), touch)) return true;
    // The fishing dialog lets touches outside it through.
    if (thisSelTag_ == "getFish") return false;
    close();
    return true;
}

// The tag tells the click handler which button it was: a row's f_id for evolveClick, advanced or
// cheaper for the fishing columns. The button goes on infoLayer_, so load must have run.
AniButton* Tip::addButton(const std::string& label, ztColor3B outline, const char* normal, const char* pressed,
                          const AniButton::Selector& action, const std::string& tag, CGPoint position, float scale) {
    AniButton* button =
        AniButton::loadButtonWithLabel(this, label, kWhite, outline, normal, normal, pressed, action, tag);
    button->setPosition(position);
    button->setScale(scale);
    button->setTouchPriority(kButtonPriority);
    button->setIsEnabled(true);
    infoLayer_->addChild(button);
    return button;
}

// ---- The evolve-material sources ----------------------------------------------------------

bool Tip::namesStage(const nlohmann::json& record) {
    // Both ids have to be 1 or more: stage 3 with list id 0 names no stage. evolveList leaves out
    // the button for such a row, and evolveClick refuses it.
    return ztJsonInt(ztJsonMember(record, "f_stage_id")) >= 1 &&
           ztJsonInt(ztJsonMember(record, "f_stage_list_id")) >= 1;
}

void Tip::evolveList(ZTNode* layer, std::vector<EvolveRow> rows) {
    if (!layer) return;
    parentLayer_ = layer;
    thisSelTag_ = "evolveList";
    load();
    itemList_.clear();

    ui::addSprite(infoLayer_.get(), "TipTitleEvolveItems", CGPointMake(0, 99));
    AniButton* closeButton =
        AniButton::loadButton(this, "TipClose", "TipClose", "TipCloseOn", ZT_SELECTOR(Tip, closeClick));
    closeButton->setPosition(CGPointMake(116, 103));
    closeButton->setScale(0.7f);
    closeButton->setTouchPriority(kButtonPriority);
    closeButton->setIsEnabled(true);
    infoLayer_->addChild(closeButton);

    float y = 60;
    for (EvolveRow& row : rows) {
        // A skipped row leaves no gap, as y moves only for a row that is drawn: the rows stand at
        // 60, 23, -14 and so on, 37 apart.
        if (!row.view || !row.record.is_object()) continue;
        row.view->setPosition(CGPointMake(-100, y));
        row.view->setScale(kRowViewScale);
        infoLayer_->addChild(row.view.get());

        ZTLabelTTF* name =
            ui::makeLabel(text(row.record, "f_name"),
                          {.size = 12, .colour = {255, 215, 50}, .box = {150, 30}, .align = kZTTextAlignmentLeft});
        name->setPosition(CGPointMake(0, y + 9));
        if (ZTRenderTexture* outline = Helper::sharedHelper()->createStrokeNoAlpha(name, 1.2f, {85, 0, 0})) {
            infoLayer_->addChild(outline);
        }
        infoLayer_->addChild(name);
        ui::addLabel(infoLayer_.get(), "【掉落】",
                     {.size = 10, .colour = kBlack, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                     CGPointMake(-5, y - 8));
        ui::addLabel(infoLayer_.get(), text(row.record, "f_source"),
                     {.size = 11, .colour = kBlack, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                     CGPointMake(35, y - 8));
        // Without a stage "获取" would lead to a stage that does not exist.
        if (namesStage(row.record)) {
            addButton("获取", kOrangeOutline, "TipBtnOrange", "TipBtnOrangeOn", ZT_SELECTOR(Tip, evolveClick),
                      text(row.record, "f_id"), CGPointMake(89, y - 6), 0.65f);
        }
        itemList_.push_back(std::move(row));
        y -= 37;
    }
    show();
}

void Tip::evolveClick(ZTObject* sender) {
    auto* button = dynamic_cast<AniButton*>(sender);
    if (!button) return;
    for (const EvolveRow& row : itemList_) {
        const nlohmann::json& record = row.record;
        if (text(record, "f_id") != button->selectTag()) continue;
        if (!namesStage(record)) return;
        // The stage goes into KWUC before LOADLAYER is posted, because the notification carries
        // nothing but the layer's name.
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(ztJsonInt(ztJsonMember(record, "f_stage_type")));
        state->setGameStage(ztJsonInt(ztJsonMember(record, "f_stage_id")));
        state->setGameSubStage(ztJsonInt(ztJsonMember(record, "f_stage_list_id")));
        state->setFightBG(text(record, "f_stage_bg"));
        state->setGameStageTitle(text(record, "f_stage_title_img"));
        state->setGameStageTitleMD5(text(record, "f_stage_title_md5"));
        close();
        ZTNotificationCenter::defaultCenter().postNotificationName(
            "LOADLAYER", ZTString::stringWithString("AssistingFriendLayer"));
        return;
    }
}

// ---- The fishing dialog -------------------------------------------------------------------

void Tip::getFish(ZTNode* layer, ZTObject* commander, const nlohmann::json& data) {
    if (!layer) return;
    parentLayer_ = layer;
    parentCommander_ = commander;
    thisSelTag_ = "getFish";
    itemDict_ = data.is_object() ? data : nlohmann::json::object();
    loadPage();
}

void Tip::loadPage() {
    TipMaid::askGoodsList(parentLayer_.get(),
                          [](const nlohmann::json& payload) { sharedTip()->goodsListFinished(payload); });
}

void Tip::goodsListFinished(const nlohmann::json& payload) {
    const nlohmann::json& list = ztJsonMember(payload, "list");
    // Another dialog was opened meanwhile: it stays.
    if (!list.is_array() || thisSelTag_ != "getFish") return;
    // Emptied first, so that a box the new list does not name ends up without goods, and
    // makeWrapping leaves its column out instead of showing an old price.
    cheaper_.goods = nlohmann::json::object();
    advanced_.goods = nlohmann::json::object();
    for (const nlohmann::json& row : SqlMan::sharedSqlMan()->getAllGoodsListRows(list)) {
        const int id = ztJsonInt(ztJsonMember(row, "f_id"));
        if (id == kCheaperBox) cheaper_.goods = row;
        if (id == kAdvancedBox) advanced_.goods = row;
        if (!cheaper_.goods.empty() && !advanced_.goods.empty()) break;
    }
    makeFishInfo();
}

void Tip::makeFishInfo() {
    if (!parentLayer_.get()) return;
    load();
    ZTLayer* info = infoLayer_.get();
    ui::addSprite(info, "TipTitleGetFish", CGPointMake(0, 99));

    ui::addOutlinedLabel(info, "过期", {.size = 10, .colour = kGold, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                         CGPointMake(165, 58));
    const int rest = ztJsonInt(ztJsonMember(itemDict_, "f_rest_time"));
    // A rest time below 1 starts the countdown at 900: 0 gives 900, while 45 stays 45.
    RollNumber* countdown =
        RollNumber::countDowner(rest < 1 ? 900 : rest, "getFish", 100, ui::kGameFont, 10, kGold, true);
    countdown->setPosition(CGPointMake(85, 58));
    info->addChild(countdown);

    ui::addSprite(info, "TipTitleGoodLuck", CGPointMake(-73, 58));
    // Only the text "0" means the green fish; any other value shows the red one. makeWrapping
    // makes the same test, and the two have to agree or the energies would not fit the picture.
    const bool green = text(itemDict_, "f_fish") == "0";
    ui::addSprite(info, green ? "GreenFish" : "RedFish", CGPointMake(-2, 62))->setScale(0.9f);

    ui::addSprite(info, "TipTitleEatForHere", CGPointMake(-66, 16));
    addButton("吃", {6, 65, 109}, "TipBtnBlue", "TipBtnBlueOn", ZT_SELECTOR(Tip, eatFish), "getFish",
              CGPointMake(3, 16), 0.8f);
    ui::addLabel(info, fmt::format("立刻! 精力+{}", ztJsonInt(ztJsonMember(itemDict_, "f_get_energy"))),
                 {.size = 10, .colour = kGrey, .box = {100, 50}, .align = kZTTextAlignmentLeft}, CGPointMake(91, 16));

    ui::addSprite(info, "TipTitleTakeOut", CGPointMake(-64, -48))->setScale(0.9f);
    makeWrapping(cheaper_, false);
    makeWrapping(advanced_, true);

    show();
    // Has to follow show, which puts the panel at the centre. On a 4-inch screen cp moves the
    // point 45 further down and the last argument brings it 45 up again: -60 - 45 + 45 = -60, the
    // same distance below the centre as elsewhere.
    setPosition(Helper::sharedHelper()->cp(0, -60, 0, 45));
}

void Tip::makeWrapping(Wrapping& column, bool advanced) {
    // A box the goods list did not name cannot be packed in or bought: its column stays empty.
    if (column.goods.empty()) return;
    ZTLayer* info = infoLayer_.get();
    const float x0 = advanced ? 72 : -2;
    const float buttonX = advanced ? 74 : 0;
    const std::string tag = advanced ? "advanced" : "cheaper";
    const bool green = text(itemDict_, "f_fish") == "0";
    // Serves the label only; takeOutFish sends just the kind of box. A green fish gives 42 in the
    // cheaper box and 70 in the advanced one, a red fish 72 and 120.
    const int energy = advanced ? (green ? 70 : 120) : (green ? 42 : 72);

    ui::addLabel(info, text(column.goods, "f_name"), {.size = 9, .colour = kBlack, .box = {100, 50}},
                 CGPointMake(x0, -12));
    ui::addSprite(info, text(column.goods, "f_img"), CGPointMake(x0, -42));
    showCount(column);
    ui::addLabel(info, fmt::format("打包 精力+{}", energy), {.size = 9, .colour = kGrey, .box = {100, 50}},
                 CGPointMake(x0, -72));

    column.takeOutBtn = addButton("打包", {10, 72, 94}, "TipBtnGreen", "TipBtnGreenOn", ZT_SELECTOR(Tip, takeOutFish),
                                  tag, CGPointMake(buttonX, -93), 0.7f);
    // Sits on the same spot as the pack button, since showWrappingButtons shows one of the two.
    // The caption is blank because the icon and the price, added at z 22 and 23, lie over the
    // button in its place.
    column.buyBtn = addButton(" ", kOrangeOutline, "TipBtnOrange", "TipBtnOrangeOn", ZT_SELECTOR(Tip, buyFish), tag,
                              CGPointMake(buttonX, -93), 0.7f);
    // The icon and the price are on infoLayer_ and not in the button, so they would not follow it
    // if it changed size under a touch.
    column.buyBtn->setClickScale(false);
    column.rmbIcon = ui::addSprite(info, "RMB", CGPointMake(x0 - 10, -93.2f), 22);
    column.rmbIcon->setScale(0.7f);
    column.priceLabel =
        addStrokedLabel(info, text(column.goods, "f_price"),
                        {.size = 9, .colour = kWhite, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                        CGPointMake(x0 + 74, -93.2f), 22, &column.priceLabelStroke);
    showWrappingButtons(column);
}

void Tip::showCount(Wrapping& column) {
    // Runs for a new column and again after a purchase, when the old number has to go first. In a
    // new column both are null, as clearWrapping left them.
    if (column.numLabelStroke) column.numLabelStroke->removeFromParentAndCleanup(true);
    if (column.numLabel) column.numLabel->removeFromParentAndCleanup(true);
    const int count = ztJsonInt(ztJsonMember(column.goods, "f_count"));
    // The address tells which column this is, so the argument has to be the member itself and not
    // a copy. The x values repeat those of makeWrapping.
    const float x0 = &column == &advanced_ ? 72 : -2;
    const ztColor3B colour = count < 1 ? ztColor3B{255, 0, 0} : ztColor3B{0, 255, 0};
    column.numLabel = addStrokedLabel(infoLayer_.get(), fmt::format("x{}", count),
                                      {.size = 10, .colour = colour, .box = {100, 50}}, CGPointMake(x0, -56), 0,
                                      &column.numLabelStroke);
}

void Tip::showWrappingButtons(Wrapping& column) {
    // A count of 1 or more offers packing; at 0 the buy button takes over with its icon and price.
    // Only the outline is tested for null, as createStroke may have given none.
    const bool inStock = ztJsonInt(ztJsonMember(column.goods, "f_count")) >= 1;
    column.takeOutBtn->setVisible(inStock);
    column.buyBtn->setVisible(!inStock);
    column.rmbIcon->setVisible(!inStock);
    column.priceLabel->setVisible(!inStock);
    if (column.priceLabelStroke) column.priceLabelStroke->setVisible(!inStock);
}

void Tip::eatFish(ZTObject*) {
    const KWUC* state = KWUC::sharedKWUC();
    if (state->userEnergy() >= state->userMaxEnergy()) {
        FoundationUI::shared().showToast(kFullEnergyToast, parentLayer_.get());
        return;
    }
    GameCall::send(
        parentLayer_.get(), "activity/eatfish", nlohmann::json::object(),
        [](const nlohmann::json& payload) { sharedTip()->eatFishFinished(payload); },
        {.loading = GameCallOptions::Loading::Still, .action = "eatFish"});
}

void Tip::eatFishFinished(const nlohmann::json& payload) {
    // Without a readable energy the player's stays as it is rather than drop to 0.
    if (const std::optional<int> energy = ztJsonFigureOf(payload, "f_energy")) {
        TopBar::sharedTopBar()->setPlayerEnergy(*energy);
        TopBar::sharedTopBar()->showEnergyTimer(ztJsonInt(ztJsonMember(payload, "f_energy_date")));
    }
    // lock() holds the commander for the call. If it is gone or is no TipResetFishingCommander,
    // the cast gives null and the reset is skipped.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<TipResetFishingCommander*>(commander.get())) receiver->resetFishing(this);
    close();
}

void Tip::takeOutFish(ZTObject* sender) {
    auto* button = dynamic_cast<AniButton*>(sender);
    // A sender that is no AniButton counts as the cheaper box, type 0. buyFish reads its button
    // the same way.
    const bool advanced = button && button->selectTag() == "advanced";
    GameCall::send(
        parentLayer_.get(), "activity/packfish", {{"type", advanced ? "1" : "0"}},
        [](const nlohmann::json& payload) { sharedTip()->takeOutFishFinished(payload); },
        {.loading = GameCallOptions::Loading::Still, .action = "takeOutFish"});
}

void Tip::takeOutFishFinished(const nlohmann::json&) {
    FoundationUI::shared().showToast(kPackedToast, parentLayer_.get());
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<TipResetFishingCommander*>(commander.get())) receiver->resetFishing(this);
    close();
}

void Tip::buyFish(ZTObject* sender) {
    auto* button = dynamic_cast<AniButton*>(sender);
    const bool advanced = button && button->selectTag() == "advanced";
    const nlohmann::json& goods = advanced ? advanced_.goods : cheaper_.goods;
    // Money equal to the price is enough: with 30 and a price of 30 the request goes out, with 29
    // TipMaid's pay is called instead.
    if (KWUC::sharedKWUC()->userMoney() < ztJsonInt(ztJsonMember(goods, "f_price"))) {
        TipMaid::sharedTipMaid()->pay(parentLayer_.get(), this);
        return;
    }
    // The choice of box travels with the reply by value, because the button may be gone by then.
    const bool sent = GameCall::send(
        parentLayer_.get(), "shop/buyitem", {{"buy", text(goods, "f_id")}},
        [advanced](const nlohmann::json& payload) { sharedTip()->buyFishFinished(payload, advanced); },
        {.action = advanced ? "buyFishAdvanced" : "buyFishCheaper"});
    // Counts requests that went out, not purchases that succeeded, as the reply is still to come.
    if (sent) {
        platform::Analytics::shared().event("BuyItems",
                                            {{"price", text(goods, "f_price")}, {"name", text(goods, "f_name")}});
    }
}

void Tip::buyFishFinished(const nlohmann::json& payload, bool advanced) {
    // A reply without the balance leaves it as it is.
    if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) TopBar::sharedTopBar()->subMoneyTo(*money, 1.0f);
    Wrapping& column = advanced ? advanced_ : cheaper_;
    // The buy button shows only at a count below 1, so one box bought makes 1 out of 0. The count
    // is stored even when the dialog has been closed.
    column.goods["f_count"] = "1";
    wrappingBought(column);
}

// running() alone is not enough, as the evolve list may be on screen by now. The columns were
// emptied through clearWrapping before it opened, so the null takeOutBtn stops the update there.
void Tip::wrappingBought(Wrapping& column) {
    // The dialog was closed meanwhile: nothing to show.
    if (!running() || !column.takeOutBtn) return;
    showCount(column);
    showWrappingButtons(column);
}
