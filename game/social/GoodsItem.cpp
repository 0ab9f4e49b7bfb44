/*
 * Draws one shop row from a JSON record in one of three layouts and passes a tap on its button to
 * a commander. initWithDict keeps its own copy of the record, and the drawing methods read every
 * text and figure from that copy through field and number. The layout chooses drawExchange,
 * drawRecharge or, for any other value, drawGoods; each of them makes the button, while the
 * first-pay tag exists only in the recharge layout. A tap counts only when parentLayer_ is set and
 * visible and the commander implements GoodsItemCommander.
 */
#include "game/social/GoodsItem.h"

#include <fmt/format.h>

#include "engine/core/base/ZTText.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kGoodsNameColour{232, 216, 189};
constexpr ztColor3B kGoodsPriceColour{254, 181, 17};
constexpr ztColor3B kGoodsGreen{124, 181, 11};
constexpr ztColor3B kGoodsIntroColour{58, 9, 0};
constexpr ztColor3B kGoodsTimeColour{239, 180, 74};
constexpr ztColor3B kGoodsUseColour{49, 34, 16};
constexpr ztColor3B kGoodsPackColour{77, 27, 0};
constexpr ztColor3B kGoodsBonusColour{237, 227, 210};
// A week: the countdown of an offer that names no change.
constexpr int kGoodsDefaultSeconds = 604800;
constexpr int kGoodsLongIntro = 18;

ui::TextStyle goodsText(float size, ztColor3B colour, float width) {
    return {.size = size, .colour = colour, .box = {width, 30}, .align = kZTTextAlignmentLeft};
}

// The item texts of the exchange's currencies paid with items.
struct GoodsItemCurrency {
    int code;
    const char* text;
};
// Codes 1, 2 and 11 are absent because drawExchange shows them with an icon and a plain figure.
constexpr GoodsItemCurrency kGoodsItemCurrencies[] = {
    {4, "劣质打包的青鱼 x{}"}, {5, "高级打包的红鱼 x{}"}, {6, "高级保鲜膜 x{}"}, {7, "劣质保鲜膜 x{}"},
    {8, "上古之灵 x{}"},       {9, "龙魄 x{}"},           {10, "五行符文 x{}"},
};

}  // namespace

GoodsItem* GoodsItem::itemWithDict(const nlohmann::json& record, int layout) {
    return ztCreate<GoodsItem>(ZT_INIT(initWithDict, record, layout));
}

// Code 8 with a price of 3 gives 上古之灵 x3. An unlisted code gives an empty string, which
// drawExchange takes as the sign to show the bare price. The pattern comes from the table at run
// time, so fmt cannot check it while compiling, and a text with a second placeholder would throw.
std::string GoodsItem::exchangeItemText(int currency, const std::string& price) {
    for (const GoodsItemCurrency& c : kGoodsItemCurrencies) {
        if (c.code == currency) return fmt::format(fmt::runtime(c.text), price);
    }
    return {};
}

// Counts UTF-16 units and not bytes, as a Chinese character takes three bytes in UTF-8 and would
// look long far too soon. 17 units still get size 9, 18 get size 8.
int GoodsItem::exchangeIntroSize(const std::string& intro) {
    return ztUTF16Length(intro) < kGoodsLongIntro ? 9 : 8;
}

std::string GoodsItem::field(const char* key) const { return ztJsonString(ztJsonMember(itemDict_, key)); }
int GoodsItem::number(const char* key) const { return ztJsonInt(ztJsonMember(itemDict_, key)); }

bool GoodsItem::initWithDict(const nlohmann::json& record, int layout) {
    if (!ZTLayer::init()) return false;
    // The record is copied, so the row does not depend on the caller's JSON. Anything but an
    // object becomes an empty one, and each lookup then finds no member.
    itemDict_ = record.is_object() ? record : nlohmann::json::object();
    showType_ = layout;
    // Probe each sheet by a frame the row itself draws from it.
    ui::loadSheet("ItemListMask", "List_Sheet.plist");
    ui::loadSheet("RMBIconMix", "Shop_Sheet.plist");
    ui::loadSheet("IEquipment1", "ItemsSprite_Sheet.plist");

    backGround_ = ui::addSprite(this, showType_ == kRecharge ? "ShopPayList" : "ShopList", CGPointZero);
    ui::addSprite(this, field("f_img"), CGPointMake(-103, 1));
    if (showType_ == kExchange) {
        drawExchange();
    } else if (showType_ == kRecharge) {
        drawRecharge();
    } else {
        drawGoods();
    }
    // At order 10, above the parts the layouts add. The row takes its size from this frame, which
    // is the same in every layout, while the background frame changes with it.
    maskGround_ = ui::addSprite(this, "ItemListMask", CGPointZero, 10);
    Helper::sharedHelper()->setCS(maskGround_->contentSize(), this);
    // Not swallowing matters here: ztTouchBegan claims every touch without testing the row's box,
    // and would otherwise keep touches from whatever is registered behind it.
    enableOneByOneTouches(0, false);
    return true;
}

void GoodsItem::drawGoods() {
    ui::addOutlinedLabel(this, field("f_name"), goodsText(13, kGoodsNameColour, 110), CGPointMake(-5, 22));
    ui::addSprite(this, "ShopListIntroBG", CGPointMake(12, -17));
    ui::addSprite(this, "RMBIconMix", CGPointMake(-53, 4))->setScale(0.8f);
    ui::addOutlinedLabel(this, field("f_price"), goodsText(10, kGoodsPriceColour, 150), CGPointMake(31, 3.7f));
    ui::addLabel(this, field("f_intro"), goodsText(10, kGoodsIntroColour, 130), CGPointMake(13, -17));
    // Only goods with a VIP level above 0 get the title, the sale tip and the discount text.
    if (number("f_vip") > 0) {
        ui::addSprite(this, Helper::sharedHelper()->getVipTitle(number("f_vip")), CGPointMake(11, 3.6f))
            ->setScale(0.63f);
        ui::addSprite(this, "VipSaleTip", CGPointMake(37, 4))->setScale(0.5f);
        ui::addOutlinedLabel(this, field("f_discount"), goodsText(10, kGoodsGreen, 150), CGPointMake(128, 3.7f));
    }
    button_ = ui::addButton(this, {"ShopBtnBuyOff", "ShopBtnBuyOn"}, CGPointMake(116, 0.5f), this,
                            ZT_SELECTOR(GoodsItem, buyClick));
}

void GoodsItem::drawExchange() {
    const Helper* helper = Helper::sharedHelper();
    ui::addOutlinedLabel(this, field("f_name"), goodsText(12, kGoodsNameColour, 110), CGPointMake(-5, 22));
    const int seconds = number("f_next_time");
    // A time below 1 counts as none given and falls back to the week; 3600 counts down one hour.
    countdown_ = RollNumber::countDowner(seconds < 1 ? kGoodsDefaultSeconds : seconds, field("f_id"), 100,
                                         ui::kGameFont, 9, kGoodsTimeColour, true);
    if (countdown_) {
        countdown_->setPosition(CGPointMake(100, 21));
        addChild(countdown_);
    }
    button_ = ui::addButton(this, {"ShopBtnExchangeOff", "ShopBtnExchangeOn"}, CGPointMake(116, 0.5f), this,
                            ZT_SELECTOR(GoodsItem, buyClick));
    // The two captions, outlined without alpha.
    for (const auto& [text, y] : {std::pair{"需求:", 1.0f}, std::pair{"用途:", -15.0f}}) {
        ZTLabelTTF* caption = ui::makeLabel(text, goodsText(11, kGoodsNameColour, 150));
        caption->setPosition(CGPointMake(15, y));
        // The outline is added ahead of the caption so that the text lies over it, and the caption
        // has its position before the outline is made from it.
        if (ZTRenderTexture* outline = helper->createStrokeNoAlpha(caption, 1, {0, 0, 0})) addChild(outline);
        addChild(caption);
    }
    const int currency = number("f_currency");
    const std::string price = field("f_price");
    // The currencies with an icon. For the rest this stays null and the price is written as text.
    const char* icon = currency == 1 ? "RMB" : currency == 2 ? "ItemIconGold" : currency == 11 ? "XianYuan" : nullptr;
    if (icon) {
        ui::addSprite(this, icon, CGPointMake(-22, 1))->setScale(0.8f);
        // The box is 150 wide and left-aligned, so a centre at 64 starts the figure near -11, just
        // right of the icon at -22. The item texts below, centred at 46, start near -29, where the
        // icon would have been.
        const float x = currency == 1 ? 64 : currency == 2 ? 65 : 68;
        ui::addOutlinedLabel(this, price, goodsText(10, kGoodsPriceColour, 150), CGPointMake(x, 1));
    } else if (const std::string text = exchangeItemText(currency, price); !text.empty()) {
        ui::addOutlinedLabel(this, text, goodsText(10, kGoodsGreen, 150), CGPointMake(46, 1));
    } else {
        // A currency of no icon or text of its own: the bare figure where the item texts stand.
        ui::addOutlinedLabel(this, price, goodsText(10, kGoodsGreen, 150), CGPointMake(46, 1));
    }
    const std::string intro = field("f_intro");
    ui::TextStyle use = goodsText(float(exchangeIntroSize(intro)), kGoodsUseColour, 130);
    ZTLabelTTF* label = ui::makeLabel(intro, use);
    // Hung from the top, so that intros of one line and of several begin at the same height.
    label->setVerticalAlignment(kZTVerticalTextAlignmentTop);
    label->setPosition(CGPointMake(34, -25.5f));
    addChild(label);
}

void GoodsItem::drawRecharge() {
    ui::addOutlinedLabel(this, field("f_name"), goodsText(13, kGoodsNameColour, 110), CGPointMake(-5, 17));
    // On the bean channel a price of 30 reads 30个 with 晶豆 on a second line; elsewhere it reads
    // ￥30.
    const std::string price = KWUC::sharedKWUC()->hockName() == kBeanChannel
                                  ? fmt::format("{}个\n晶豆", field("f_price"))
                                  : fmt::format("￥{}", field("f_price"));
    ui::addOutlinedLabel(this, price, goodsText(12, kGoodsPackColour, 150), CGPointMake(15, -13),
                         {0.8f, {255, 255, 255}});
    // In this layout f_intro holds the bonus amount, not a description. It is read as a number to
    // decide whether to show it and drawn as the text it came as.
    const int bonus = number("f_intro");
    if (bonus > 0) {
        ui::addSprite(this, "ShopTagOffer", CGPointMake(6, -13))->setScale(0.8f);
        ui::addOutlinedLabel(this, field("f_intro"), goodsText(14, kGoodsBonusColour, 150), CGPointMake(98, -13));
        // Moved right to make room for a larger figure: a bonus of 100 puts it at 65, 101 at 75.
        ui::addSprite(this, "ShopRMBText", CGPointMake(bonus <= 100 ? 65 : 75, -13))->setScale(0.8f);
    }
    const int sale = number("f_sale_type");
    // Any other sale type shows no tag.
    if (sale == 1 || sale == 2) ui::addSprite(this, sale == 1 ? "ShopTagHot" : "ShopTagRecommend", CGPointMake(-123, 22));
    shopTagFirstPay_ = ui::addSprite(this, "ShopTagFirstPay", CGPointMake(49, 34));
    // Made hidden, since the record does not say whether this is a first payment; setFirstPay
    // shows it later.
    shopTagFirstPay_->setVisible(false);
    button_ = ui::addButton(this, {"ShopBtnBuyOff", "ShopBtnBuyOn"}, CGPointMake(116, 0.5f), this,
                            ZT_SELECTOR(GoodsItem, buyClick));
}

// Does nothing for the exchange and goods layouts, which have no such tag.
void GoodsItem::setFirstPay(bool firstPay) {
    if (shopTagFirstPay_) shopTagFirstPay_->setVisible(firstPay);
}

void GoodsItem::buyClick(ZTObject*) {
    // A tap that arrives while the list is hidden, or before the row has been given its layer, is
    // dropped.
    if (!parentLayer_ || !parentLayer_->isVisible()) return;
    Ref<ZTObject> commander = parentCommander_.lock();
    // The commander is held by a strong reference during the call and receives the row itself, so
    // it can tell which item was tapped.
    if (auto* receiver = dynamic_cast<GoodsItemCommander*>(commander.get())) receiver->buyClick(this);
}

bool GoodsItem::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
