/*
 * Turns the server's team reply into draggable cards on a six-place grid and hands the arrangement
 * to the battle. A drop swaps two cards' orders, place points and list slots, and the hand-over
 * later reads the orders back to sort the team. Two parallel lists hold cards and level labels, so
 * code that reorders one must reorder the other. Server replies reach the screen through weak
 * references, and the stage loader answers with either enterStage or stageFailed.
 */
#include "game/cards/LineUpLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"

using nlohmann::json;

namespace {

constexpr const char* kLoadLayer = "LOADLAYER";
// The level label hangs this far under its card's point.
constexpr float kLabelDrop = 52;
// 20 points up (the grid) and down (the start button) on the 4-inch screen.
constexpr float kTallShift = 20;

const ui::TextStyle kLevelStyle{.size = 10, .box = {100, 25}};
const ui::TextStyle kBlankLevelStyle{.size = 12, .box = {100, 25}};
const ui::TextStyle kFormationStyle{
    .font = "Helvetica-Bold", .size = 12, .box = {150, 30}, .align = kZTTextAlignmentLeft};

}  // namespace

std::optional<CGPoint> LineUpLayer::placeOffset(int order, float up) {
    // Two rows of three; x to the tenth of a point as the grid was drawn.
    static constexpr double kX[] = {-80.3, 0.8, 80.8, -80.5, 0.8, 80.8};
    // Also guards the table index below, which is order - 1. Example: order 5 with up = 20 gives x
    // 0.8 and y -39 + 20 = -19.
    if (order < 1 || order > 6) return std::nullopt;
    const float y = order <= 3 ? 58.5f : -39.0f;
    return CGPointMake(static_cast<float>(kX[order - 1]), y + up);
}

CGRect LineUpLayer::dropRect(const FightCard* card) {
    // The lower-left corner is that of the card as drawn; the size is half
    // the card's unscaled size, so the rectangle leans to the lower left.
    const CGSize size = card->contentSize();
    const CGPoint at = card->position();
    const float scale = card->scale();
    // Example: a 100 x 140 card at scale 0.63 gets a 50 x 70 rectangle that starts 31.5 left of
    // and 44.1 below its position, so it reaches only 18.5 to the right and 25.9 up.
    return CGRectMake(at.x - size.width * scale / 2, at.y - size.height * scale / 2, size.width / 2, size.height / 2);
}

// The cards and labels go with the screen's own children: a screen the root
// scene replaced takes no more structure changes.
LineUpLayer::~LineUpLayer() {
    lineUpCardList_.clear();
    cardLabelList_.clear();
}

bool LineUpLayer::init() {
    if (!ZTLayer::init()) return false;
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame name stands for the whole sheet: if it is already cached, the sheet is not loaded
    // again.
    if (!frames->checkSpriteFrameByName("PveLineUpMemoMask")) frames->addSpriteFramesWithFile(kSheet);

    const Helper* helper = Helper::sharedHelper();
    // These sizes must be read before centre() is called, because centre() is built from winSizeW_
    // and winSizeH_.
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    winSizeHUp_ = helper->is4Inch() ? kTallShift : 0;
    winSizeHDown_ = helper->is4Inch() ? kTallShift : 0;
    setTouchEnabled(true);
    isFight_ = false;
    ui::logPageView(this, kPageName);

    const CGPoint c = centre();
    ui::addSprite(this, "BG2", CGPointMake(c.x, c.y + 7 - winSizeHFix_));
    ui::addSprite(this, "CommonNavBG", helper->cp(0, 134));
    ui::addSprite(this, "PveLineUpTitle", helper->cp(0, 134));
    ui::addButton(this, {"CommonReturnButtonOff", "CommonReturnButtonOn"}, helper->cp(-105, 141), this,
                  ZT_SELECTOR(LineUpLayer, returnLayer));
    ui::addSprite(this, "PveLineUpFrame", CGPointMake(c.x, c.y + 3 + winSizeHUp_));
    ui::addSprite(this, "PveLineUpMemoMask", CGPointMake(c.x, c.y - 126));
    fightMenuItem_ =
        ui::addButton(this, {"PveLineUpStartButtonOff", "PveLineUpStartButtonOn"},
                      CGPointMake(c.x, c.y - 168 - winSizeHDown_), this, ZT_SELECTOR(LineUpLayer, startFight));
    // Comes last because layOutTeam places the cards from the centre and the grid shift set above.
    loadPage();
    return true;
}

bool LineUpLayer::isPvp() const { return KWUC::sharedKWUC()->gameMode() == kPvpMode; }

ZTNode* LineUpLayer::requestLayer() {
    ZTNode* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : this;
}

// ---- The team ----------------------------------------------------------------------

void LineUpLayer::loadPage() {
    // The callbacks hold the screen weakly, so a pending request does not keep it alive. lock()
    // gives a strong reference for the length of the call, and a reply for a screen that is gone
    // is dropped.
    ZTWeak<LineUpLayer> self(this);
    GameCall::send(
        requestLayer(), isPvp() ? "pvp/getteam" : "pve/getteam", json::object(),
        [self](const json& reply) {
            if (Ref<LineUpLayer> screen = self.lock()) screen->layOutTeam(reply);
        },
        {.loading = GameCallOptions::Loading::None, .action = "getList"},
        [self] {
            if (Ref<LineUpLayer> screen = self.lock()) screen->requestFailed();
        });
}

void LineUpLayer::layOutTeam(const json& reply) {
    const json& list = ztJsonMember(reply, "list");
    // Leaves before the old cards are removed, so a reply without a list changes nothing on the
    // grid.
    if (!list.is_array()) return;
    // Clearing first lets a repeated reply replace the team instead of stacking a second set of
    // cards on the same places.
    cleanLineList();
    const CGPoint c = centre();
    SqlMan* sql = SqlMan::sharedSqlMan();
    for (const json& entry : list) {
        // Two sources are used from here on: the database row gives the card's dictionary and the
        // formation name, while order, level and the empty-place test come from the server's
        // entry.
        const json record = sql->getRoleCardRow(entry);

        if (ztJsonString(ztJsonMember(entry, "f_is_master")) == "1" && ztJsonInt(ztJsonMember(entry, "f_zhenfa")) > 0) {
            // Over the note panel; it stays until the screen goes.
            const std::string name = ztJsonString(ztJsonMember(record, "f_zhenfa_name"));
            ui::addLabel(this, fmt::format("我军阵法：{}", name), kFormationStyle, CGPointMake(c.x, c.y - 126));
        }

        FightCard* card = FightCard::loadCardWithDict(record);
        card->setScale(kCardScale);
        card->setOrder(ztJsonInt(ztJsonMember(entry, "f_order")));
        card->setCardDict(record);
        card->setParentLayer(this);
        addChild(card);

        const json& level = ztJsonMember(entry, "f_level");
        // A level below 1 still gets a label, a blank one, so that both lists grow by one per
        // entry and their indexes stay equal. Level 12 reads "lv 12".
        ZTLabelTTF* label = ztJsonInt(level) >= 1 ? ui::makeLabel("lv " + ztJsonString(level), kLevelStyle)
                                                  : ui::makeLabel(" ", kBlankLevelStyle);

        // The card of an empty place is hidden rather than skipped: fightCardClickEnd finds its
        // partner in lineUpCardList_, so without this card nothing could be dropped on that place.
        if (ztJsonInt(ztJsonMember(entry, "f_system_card_id")) < 1) card->setVisible(false);

        // Any other order leaves the card at the origin with a zero place point.
        if (const std::optional<CGPoint> offset = placeOffset(card->order(), winSizeHUp_)) {
            const CGPoint point = CGPointMake(static_cast<float>(double(c.x) + offset->x), c.y + offset->y);
            card->setPosition(point);
            // The place point is the card's home: glides end there and the drop test looks for it,
            // whereas the position changes during a drag.
            card->setFightPoint(point);
        }

        // Reads the position, so it must follow the placing above. On an unshifted grid the label
        // of place 2 stands at 58.5 - 52 = 6.5 above the centre.
        label->setPosition(CGPointMake(card->position().x, card->position().y - kLabelDrop));
        // Over the cards, so that the next row does not hide the level of the row above.
        addChild(label, 1);
        lineUpCardList_.emplace_back(card);
        cardLabelList_.emplace_back(label);
    }
    ScreenServices::shared().checkTutorial();
}

void LineUpLayer::cleanLineList() {
    // The lists still hold their references while the nodes leave the parent, so each pointer
    // stays valid until the clear() calls below.
    for (const Ref<FightCard>& card : lineUpCardList_) card->removeFromParentAndCleanup(true);
    for (const Ref<ZTLabelTTF>& label : cardLabelList_) label->removeFromParentAndCleanup(true);
    lineUpCardList_.clear();
    cardLabelList_.clear();
}

// ---- Dragging ----------------------------------------------------------------------

void LineUpLayer::fightCardClick(FightCard*) {}
void LineUpLayer::fightCardClickMove(FightCard*) {}

void LineUpLayer::fightCardClickEnd(FightCard* card) {
    if (!card || !card->canMove()) return;
    const CGRect drop = dropRect(card);

    // A card whose own place is still under it goes home, whatever else it covers.
    FightCard* partner = nullptr;
    // Besides sending the card home, this test keeps it from being its own partner: the loop also
    // visits the dragged card, but its point is known to lie outside the rectangle. If several
    // points lie inside, the first in list order wins.
    if (!CGRectContainsPoint(drop, card->fightPoint())) {
        for (const Ref<FightCard>& other : lineUpCardList_) {
            if (CGRectContainsPoint(drop, other->fightPoint())) {
                partner = other.get();
                break;
            }
        }
    }
    if (!partner) {
        // Measured from where the card was dropped, so a longer way home takes longer.
        glide(card, card->position());
        return;
    }

    const int order = card->order();
    card->setOrder(partner->order());
    partner->setOrder(order);
    // Runs after both orders are exchanged, since it copies each new order into the card's
    // dictionary as text. goToFight passes these dictionaries to the battle, so they must agree
    // with order().
    for (FightCard* moved : {card, partner}) {
        json dict = moved->cardDict();
        dict["f_order"] = fmt::format("{}", moved->order());
        moved->setCardDict(std::move(dict));
    }

    // The two change places in both lists (with the team in place order,
    // the card of place p is then at index p - 1).
    const auto indexOf = [this](const FightCard* which) {
        // A card that is not in the list yields the list's size, which the bounds check below
        // turns into listed = false.
        return std::find_if(lineUpCardList_.begin(), lineUpCardList_.end(),
                            [which](const Ref<FightCard>& c) { return c.get() == which; }) -
               lineUpCardList_.begin();
    };
    const auto mine = static_cast<std::size_t>(indexOf(card));
    const auto theirs = static_cast<std::size_t>(indexOf(partner));
    const bool listed = mine < lineUpCardList_.size() && theirs < lineUpCardList_.size();
    if (listed) {
        std::swap(lineUpCardList_[mine], lineUpCardList_[theirs]);
        if (mine < cardLabelList_.size() && theirs < cardLabelList_.size()) {
            std::swap(cardLabelList_[mine], cardLabelList_[theirs]);
        }
    }

    // Saved before the dragged card takes over its partner's point; otherwise the partner would
    // have no place to go to.
    const CGPoint oldPoint = card->fightPoint();
    card->setPosition(partner->position());
    card->setFightPoint(partner->fightPoint());
    partner->setFightPoint(oldPoint);
    if (listed) {
        // Each label now stands at its card's new index.
        const std::size_t labelOfCard = theirs;
        const std::size_t labelOfPartner = mine;
        if (labelOfCard < cardLabelList_.size()) {
            cardLabelList_[labelOfCard]->setPosition(
                CGPointMake(card->fightPoint().x, card->fightPoint().y - kLabelDrop));
        }
        if (labelOfPartner < cardLabelList_.size()) {
            cardLabelList_[labelOfPartner]->setPosition(
                CGPointMake(partner->fightPoint().x, partner->fightPoint().y - kLabelDrop));
        }
    }
    // The dragged card has just been put at the partner's position, so this is the partner's own
    // starting point. The dragged card jumps to its place and only the partner glides.
    glide(partner, card->position());
}

void LineUpLayer::glide(FightCard* mover, CGPoint from) {
    const CGPoint to = mover->fightPoint();
    const float distance = std::hypot(to.x - from.x, to.y - from.y);
    // Dividing by the speed keeps the pace equal for every distance: one column, 80 points, takes
    // 80 / 600 = 0.13 seconds.
    mover->runAction(ZTSequence::actions({ZTMoveTo::actionWithDuration(distance / kGlideSpeed, to)}));
}

// ---- Starting ----------------------------------------------------------------------

void LineUpLayer::startFight(ZTObject*) {
    if (isPvp()) {
        goToFight();
        return;
    }
    // Disabled before sending, so a second tap cannot send a second check while the first is out.
    if (fightMenuItem_) fightMenuItem_->setIsEnabled(false);
    KWUC* state = KWUC::sharedKWUC();
    const json params = {{"sl_id", fmt::format("{}", state->gameSubStage())},
                         {"type", fmt::format("{}", static_cast<int>(state->gameMode()))}};
    ZTWeak<LineUpLayer> self(this);
    const bool sent = GameCall::send(
        requestLayer(), "BeforeFight/checkpve", params,
        [self](const json& reply) {
            if (Ref<LineUpLayer> screen = self.lock()) screen->checkFinished(reply);
        },
        {.action = "checked"},
        [self] {
            if (Ref<LineUpLayer> screen = self.lock()) screen->requestFailed();
        });
    // Nothing went out, so no answer will enable the button again.
    if (!sent && fightMenuItem_) fightMenuItem_->setIsEnabled(true);
}

void LineUpLayer::checkFinished(const json& reply) {
    if (ztJsonString(ztJsonMember(reply, "f_ret")) == "0") {
        FoundationUI::shared().showToast(ztJsonString(ztJsonMember(reply, "msg")), requestLayer());
        if (fightMenuItem_) fightMenuItem_->setIsEnabled(true);
        return;
    }
    goToFight();
}

void LineUpLayer::requestFailed() {
    if (fightMenuItem_) fightMenuItem_->setIsEnabled(true);
}

void LineUpLayer::goToFight() {
    // stageFailed clears this flag again; until then a repeated call must not rewrite the team or
    // load the background twice.
    if (isFight_) return;
    isFight_ = true;

    // By place; cards of one order keep the order they stand in.
    std::vector<FightCard*> sorted;
    // Sorts a separate list of plain pointers, because reordering lineUpCardList_ itself would
    // break its shared index with the labels. The pointers stay valid while that list holds the
    // cards.
    for (const Ref<FightCard>& card : lineUpCardList_) sorted.push_back(card.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FightCard* a, const FightCard* b) { return a->order() < b->order(); });

    KWUC* state = KWUC::sharedKWUC();
    const bool pvp = isPvp();
    std::string team;
    json& teamArr = state->teamArr();
    // teamArr is a reference into the shared state, so this reset drops the team of an earlier
    // fight before the new one is appended.
    teamArr = json::array();
    for (const FightCard* card : sorted) {
        const json& id = ztJsonMember(card->cardDict(), "f_player_card_id");
        // The assisting friend does not fight for a PvP team.
        if (pvp && ztJsonInt(id) == kFriendCardId) continue;
        // Each id is followed by a comma, the last one too: ids 12 and 7 give "12,7,".
        team += ztJsonString(id) + ",";
        teamArr.push_back(card->cardDict());
    }
    state->setTeamString(team);

    // The overlay goes up on this screen before the load starts, and stageFailed closes it on the
    // same node.
    FoundationUI::shared().showLoading(this, true);
    StageMan::loadStageBG(this);
    ScreenServices::shared().releaseOtherArt(ScreenServices::KeptArt::Fight);
}

void LineUpLayer::enterStage(StageMan*) {
    ScreenServices& services = ScreenServices::shared();
    services.closeBars();
    const int mode = static_cast<int>(KWUC::sharedKWUC()->gameMode());
    // Modes 1 to 3 ask for the multi-stage battle scene; PvP, mode 4, asks for the other one.
    const bool multiStage = mode >= 1 && mode <= 3;
    if (ZTScene* scene = services.battleScene(multiStage)) ZTDirector::sharedDirector()->replaceScene(scene);
}

void LineUpLayer::stageFailed(StageMan*) {
    // The player may start again.
    FoundationUI::shared().closeLoading(this);
    FoundationUI::shared().showAlert(std::string(GameCallOptions::kNetworkErrorText), requestLayer(), nullptr);
    // Both resets are needed: with the flag still set goToFight would return at once, and in a
    // stage fight startFight had disabled the button.
    isFight_ = false;
    if (fightMenuItem_) fightMenuItem_->setIsEnabled(true);
}

void LineUpLayer::returnLayer(ZTObject*) {
    // The screen does not remove itself here; it only posts the name of the list to show, which
    // depends on the game mode at that moment.
    ZTNotificationCenter::defaultCenter().postNotificationName(
        kLoadLayer, ZTString::stringWithString(isPvp() ? "PvpListLayer" : "AssistingFriendLayer"));
}
