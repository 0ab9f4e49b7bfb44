/*
 * Runs a single picker whose behaviour switches on sceneType_. Opening it resets the material
 * selection, sets up the shared scroller and the bars, and asks for the first page; a reply passes
 * through paged_ and comes back as rows, which are placed and then marked. A tap goes from
 * rCLClick, in some cases through an alert, to itemClicked, which edits a selection, hands a
 * record to another screen or sends a call. Marks double as guards: the pick methods refuse rows
 * by the marks they carry, so setCardTag has to follow a change of the selection.
 */
#include "game/cards/SelectRoleCard.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTWeak.h"
#include "game/cards/SelectRoleCardNavBar.h"
#include "game/cards/RowSlide.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"

namespace {

using nlohmann::json;

constexpr const char* kReplaceTag = "replace";

// Indexed by the Scene values, as is kScreenNames below, so the entries must keep the enum's
// order: index 5 is "list/eatlist" for kForUpgrade. Too few entries would still compile and leave
// null pointers at the end.
constexpr const char* kEndpoints[SelectRoleCard::kSceneCount] = {
    "list/pvemonsterlist", "list/pvelist",    "list/pvpmonsterlist", "list/pvplist",         "list/uplist",
    "list/eatlist",        "list/evlovelist", "list/equiplist",      "list/equipzhenfalist",
};
constexpr const char* kScreenNames[SelectRoleCard::kSceneCount] = {
    "selectPveMaster",      "selectPveSlave",   "selectPvpMaster",       "selectPvpSlave",        "selectWithUpgrade",
    "selectWithForUpgrade", "selectWithEvolve", "selectWithEquipWeapon", "selectWithEquipZhenfa",
};


int cardIdOf(const RoleCardList* row) { return ztJsonIntOf(*row->itemDict(), "f_player_card_id"); }

// Whether a list of slot records holds the card.
bool holdsCard(const json& slots, int playerCardId) {
    // The member lists are null until the team is read; such a list counts as holding nothing.
    if (!slots.is_array()) return false;
    return std::any_of(slots.begin(), slots.end(),
                       [&](const json& slot) { return ztJsonIntOf(slot, "f_player_card_id") == playerCardId; });
}

}  // namespace

// A scene outside 0 to 8 gets the entry of scene 0, the same fallback initWithScene applies to
// sceneType_.
const char* SelectRoleCard::endpointOf(int sceneType) {
    return sceneType >= 0 && sceneType < kSceneCount ? kEndpoints[sceneType] : kEndpoints[0];
}

const char* SelectRoleCard::screenNameOf(int sceneType) {
    return sceneType >= 0 && sceneType < kSceneCount ? kScreenNames[sceneType] : kScreenNames[0];
}

// Writes the leader, then up to four members in their order, then pads with "0,". Leader 11 with
// members 11, 12 and 13 gives "11,0,12,13,0,": the leader's old member place is zeroed, not closed
// up, so the others keep theirs. Members past the fourth are left out.
std::string SelectRoleCard::teamString(int masterCardId, const json& slaveCardList) {
    std::string team = fmt::format("{},", masterCardId);
    int members = 0;
    if (slaveCardList.is_array()) {
        for (const json& slot : slaveCardList) {
            if (members == kMaxSlaves) break;
            const int id = ztJsonIntOf(slot, "f_player_card_id");
            team += id == masterCardId ? std::string("0,") : ztJsonString(ztJsonMember(slot, "f_player_card_id")) + ",";
            ++members;
        }
    }
    for (; members < kMaxSlaves; ++members) team += "0,";
    return team;
}

SelectRoleCard::MaterialPreview SelectRoleCard::materialPreview(const json& materials, const json& upgradeCard,
                                                                int userCamp) {
    MaterialPreview preview;
    // Summed in 64 bits: the figures of cards at the largest levels stop at the
    // int's limit instead of wrapping round.
    const std::int64_t count = materials.is_array() ? std::int64_t(materials.size()) : 0;
    std::int64_t experience = 0;
    if (materials.is_array()) {
        for (const json& card : materials) experience += RoleCardList::experienceOf(card, userCamp).value;
    }
    preview.experience = ztSaturatedInt(experience);
    // A level 20 card fed with 3 materials costs 20 x 3 x 100 = 6000. count is 64 bits wide and is
    // multiplied in first, so the whole product is 64 bits before it is capped.
    preview.silver = ztSaturatedInt(ztJsonIntOf(upgradeCard, "f_card_level") * count * 100);
    return preview;
}

// ---- Building --------------------------------------------------------------------------

SelectRoleCard* SelectRoleCard::layerWithScene(int sceneType) {
    return ztCreate<SelectRoleCard>(ZT_INIT(initWithScene, sceneType));
}

// The order matters: the scene must be settled before the title bar, the tool bar and the endpoint
// are chosen from it, and paged_ must exist with its sender before the first page is asked for.
bool SelectRoleCard::initWithScene(int sceneType) {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("HeroUpgradeSelectTitle", "TitleSprite_Sheet.plist");
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    scrollH_ = kScrollH;
    // Every scene starts without a material selection, saved or not.
    KWUC* kwuc = KWUC::sharedKWUC();
    kwuc->setCacheGetExp(0);
    kwuc->setCacheNeedGold(0);
    cleanSelectItemList();
    setTouchEnabled(true);
    // From here on sceneType_ is one of the nine scenes, whatever number was passed in.
    sceneType_ = sceneType >= 0 && sceneType < kSceneCount ? sceneType : kPveMaster;

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    // With the height of 320 this comes to winSizeH_ - 201 - winSizeHFix_. The fix is taken off
    // once here while the height above grows by it twice, so the two lines belong together.
    scroller->setPosition(CGPointMake(0, winSizeH_ + 119 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(324 + 2 * winSizeHFix_, true);

    sRCNavBar_ = SelectRoleCardNavBar::loadWithType(sceneType_, this);
    if (sRCNavBar_) addChild(sRCNavBar_);
    if (isTeamScene()) showChangeTeamToolBar();

    PagedList::Options options;
    if (sceneType_ == kForUpgrade) {
        // The card being levelled has to be in cacheUpgradeDict before this scene opens, because
        // the id is read once here and goes along as a fixed extra parameter.
        options.extraParams["select_id"] = ztJsonString(ztJsonMember(kwuc->cacheUpgradeDict(), "f_player_card_id"));
    }
    paged_.emplace(this, this, endpointOf(sceneType_), std::move(options));
    // The sender holds a plain pointer to the screen, which works because the screen owns paged_.
    // Replies come back through send, which holds the screen weakly.
    paged_->setSender([this](const json& params) {
        send(paged_->endpoint(), params, PagedList::kAction, &SelectRoleCard::pageFinished);
    });
    loadPage();
    return true;
}

// Gives up the shared scroller and the rows first, then the tool bar, and calls the base class
// last.
void SelectRoleCard::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    // Drops the strong hold on the row an open alert asks about; zTAClose then finds no row and
    // picks nothing.
    confirmRow_ = nullptr;
    // The shared tool bar leaves with the screen, while the screen still takes
    // changes: its next show elsewhere then has no old parent to leave.
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    // Another screen may have taken the shared bar over by now; closing it then would remove it
    // from that screen.
    if (bar->parent() == this) bar->close();
    ZTLayer::onExit();
}

void SelectRoleCard::showChangeTeamToolBar() {
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    if (sceneType_ == kPveSlave || sceneType_ == kPvpSlave) {
        bar->showChangeSlave(this);
    } else {
        bar->showChangeMaster(this);
    }
    // The bar is shared, so each screen that shows it must name itself as the one to hear its
    // button.
    bar->setParentCommander(this);
}

// ---- Paging ----------------------------------------------------------------------------

void SelectRoleCard::loadPage() { paged_->loadPage(); }
void SelectRoleCard::pageUp(ScrollMan*) { paged_->pageUp(); }
void SelectRoleCard::pageNext(ScrollMan*) { paged_->pageNext(); }
void SelectRoleCard::filterLoad(const std::string& code) { paged_->filterLoad(code); }

void SelectRoleCard::pageFinished(const json& payload) { paged_->takeReply(payload); }

// A page turn drops only the rows. The team being edited and the chosen materials are kept apart
// from them, and setCardTag puts their ticks back on the next page.
void SelectRoleCard::pagedListClear() { cleanItemList(); }

void SelectRoleCard::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

// Runs with each page of rows but must not undo edits. The leader is read only while masterCardID_
// is 0, so with no stored leader the tables are asked again on the next page until one is picked.
void SelectRoleCard::readStoredTeam() {
    if (!isTeamScene()) {
        loadSlaveCard_ = true;
        return;
    }
    SqlMan* sql = SqlMan::sharedSqlMan();
    if (masterCardID_ == 0) {
        const json master = isPvp() ? sql->getPvpMasterCard() : sql->getMasterCard();
        masterCardID_ = ztJsonIntOf(master, "f_player_card_id");
        masterCardSystemID_ = ztJsonIntOf(master, "f_system_card_id");
        (isPvp() ? pvpMasterCardID_ : pveMasterCardID_) = masterCardID_;
    }
    // A flag is used here, not a test for an empty list: a player who has unticked all members has
    // an empty list too, and turning the page must not bring the stored members back.
    if (!loadSlaveCard_) {
        json stored = isPvp() ? sql->getPvpSlaveCard() : sql->getSlaveCard();
        if (!stored.is_array()) stored = json::array();
        // Two copies are kept: slaveCardList_ takes the edits, while the PvE or PvP list stays as
        // stored for setCardTag to compare with. The copy must come before the move, which empties
        // the source.
        slaveCardList_ = stored;
        (isPvp() ? pvpSlaveCardList_ : pveSlaveCardList_) = std::move(stored);
    }
    loadSlaveCard_ = true;
}

void SelectRoleCard::pagedListRows(const json& list) {
    // The team must be known before the leadership is counted and the rows are marked below.
    readStoredTeam();

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    VKScrollView* scrollView = scroller->scrollView();
    const json records = SqlMan::sharedSqlMan()->getRoleCardRows(list);
    const bool experienceRows = sceneType_ == kForUpgrade;
    const int pitch = experienceRows ? 65 : 110;
    const int kind = experienceRows ? RoleCardList::kExperience : RoleCardList::kPicker;
    if (records.is_array()) {
        for (const json& record : records) {
            RoleCardList* row = RoleCardList::itemWithDict(record, kind, scrollView, this);
            if (row) itemList_.emplace_back(row);
        }
    }
    // Ten experience rows need 10 x 65 = 650. Two picker rows need only 220, so the height is
    // raised to 321, one more than scrollH_.
    const float height = float(std::max(int(itemList_.size()) * pitch, int(scrollH_ + 1)));
    scroller->setContentHeight(height, true);
    for (std::size_t i = 0; i < itemList_.size(); ++i) {
        RoleCardList* row = itemList_[i].get();
        if (scrollView) scrollView->addChild(row);
        // Rows are placed by their centres, counted down from the top of the content. Two picker
        // rows in a height of 321 land at 321 - 55 = 266 and 321 - 110 - 55 = 156. The half pitch
        // is a whole number: 32 for a pitch of 65.
        rowslide::slideIn(row, rowslide::placeOf(row->contentSize().width, height - float(int(i) * pitch) - float(pitch / 2)),
                          int(i));
    }
    // Comes before setCardTag, which compares the rows' needs with curLPValue_ in the member
    // scenes.
    if (isTeamScene()) countLPValue();
    setCardTag();
    ScreenServices::shared().checkTutorial();  // tutorial: the picker's page is shown
}

void SelectRoleCard::cleanItemList() {
    for (const Ref<RoleCardList>& row : itemList_) {
        // A row may still be sliding in, so its actions are stopped before it leaves the scroller.
        // The Refs in itemList_ keep the rows alive until the clear at the end.
        row->stopAllActions();
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    itemList_.clear();
}

// ---- Marks -----------------------------------------------------------------------------

void SelectRoleCard::setCardTag() {
    // Works the marks out afresh from the current selection, so it can be called at any time after
    // the rows exist. The four marks that depend on the selection or the team are cleared first;
    // the two level marks are only ever set here, as they come from the row's own record.
    KWUC* kwuc = KWUC::sharedKWUC();
    const int maxLP = kwuc->userMaxLP();
    const json& storedSlaves = isPvp() ? pvpSlaveCardList_ : pveSlaveCardList_;
    const int storedMaster = isPvp() ? pvpMasterCardID_ : pveMasterCardID_;
    const int upgradeCard = ztJsonIntOf(kwuc->cacheUpgradeDict(), "f_player_card_id");
    for (const Ref<RoleCardList>& ref : itemList_) {
        RoleCardList* row = ref.get();
        const json& record = *row->itemDict();
        const int id = ztJsonIntOf(record, "f_player_card_id");
        const int needLP = ztJsonIntOf(record, "f_need_lp");
        row->setShowUsed(false);
        row->setShowLP(false);
        row->setSelected(false);
        row->setAlertUsed(false);
        switch (sceneType_) {
            case kPveMaster:
            case kPvpMaster:
                if (needLP > maxLP) row->setShowLP(true);
                // The stored members are what count here; the mark makes rCLClick ask before such
                // a card becomes leader.
                if (holdsCard(storedSlaves, id)) row->setAlertUsed(true);
                if (id == masterCardID_) row->setSelected(true);
                break;
            case kPveSlave:
            case kPvpSlave:
                // With a maximum of 50 and 42 in use, 8 are left, so a card that needs 10 is
                // marked. Stored members are exempt from this mark.
                if (maxLP - curLPValue_ < needLP && !holdsCard(storedSlaves, id)) row->setShowLP(true);
                // The stored leader cannot also be a member: selectSlaveCard refuses rows marked
                // as used.
                if (id == storedMaster) row->setShowUsed(true);
                if (holdsCard(slaveCardList_, id)) row->setSelected(true);
                break;
            case kUpgrade:
                // A card at its maximum level has nothing to gain; rCLClick ignores the tap on
                // this mark. kEvolve below is the reverse and holds back cards that are not yet at
                // the maximum.
                if (ztJsonIntOf(record, "f_card_level") >= ztJsonIntOf(record, "f_max_level")) row->setLevelEnough(true);
                break;
            case kForUpgrade: {
                if (id == upgradeCard) row->setShowUsed(true);
                const json& chosen = kwuc->cacheList();
                // Whole records are compared, not ids, so a card stays ticked only while its
                // record equals the one that was chosen.
                if (std::find(chosen.begin(), chosen.end(), record) != chosen.end()) row->setSelected(true);
                break;
            }
            case kEvolve:
                if (ztJsonIntOf(record, "f_card_level") < ztJsonIntOf(record, "f_max_level")) row->setLevelNotEnoughTag(true);
                break;
            case kEquipWeapon:
                if (ztJsonIntOf(record, "f_weapon_id") > 0) row->setAlertUsed(true);
                break;
            case kEquipZhenfa:
                if (ztJsonIntOf(record, "f_zhenfa_id") > 0) row->setAlertUsed(true);
                break;
            default:
                break;
        }
    }
}

// ---- Taps ------------------------------------------------------------------------------

void SelectRoleCard::rCLClick(RoleCardList* row) {
    // Filters a tap before the pick. Rows that cannot be chosen end here silently, rows that would
    // replace something go through askAbout, and the rest go straight to itemClicked.
    if (!row) return;
    if (isMasterScene()) {
        if (cardIdOf(row) == masterCardID_) return;
        // Even during the tutorial: a member made leader leaves its place.
        if (row->isAlertUsed()) {
            askAbout(row, kLeaderAlertText);
            return;
        }
    }
    if (sceneType_ == kUpgrade && row->isLevelEnough()) return;
    if (sceneType_ == kEvolve && row->isLevelNotEnough()) return;
    // During the tutorial the question about replaced equipment is skipped and the pick happens at
    // once.
    if (KWUC::sharedKWUC()->needTeach() == 1) {
        itemClicked(row);
        return;
    }
    if ((sceneType_ == kEquipWeapon || sceneType_ == kEquipZhenfa) && row->isAlertUsed()) {
        const char* key = sceneType_ == kEquipWeapon ? "f_weapon_name" : "f_zhenfa_name";
        std::string text = kEquipAlertText;
        // The replace relies on kEquipAlertText containing "%@"; without it find would return npos
        // and replace would throw.
        text.replace(text.find("%@"), 2, ztJsonString(ztJsonMember(*row->itemDict(), key)));
        askAbout(row, text);
        return;
    }
    itemClicked(row);
}

void SelectRoleCard::askAbout(RoleCardList* row, const std::string& text) {
    // Held strongly, because a page turn empties itemList_ while the alert is open and the row
    // must still be there for the answer.
    confirmRow_ = row;
    FoundationUI::shared().showAlert(text, requestLayer(), this, {.twoButtons = true, .callTag = kReplaceTag});
}

void SelectRoleCard::zTAClose(ZTAlert*) {
    const Ref<RoleCardList> row = std::move(confirmRow_);
    // Goes to itemClicked and not to rCLClick, which would find the same mark and ask again. The
    // local Ref keeps the row alive through the pick.
    if (row) itemClicked(row.get());
}

void SelectRoleCard::itemClicked(RoleCardList* row) {
    if (!row) return;
    KWUC* kwuc = KWUC::sharedKWUC();
    switch (sceneType_) {
        case kPveMaster:
        case kPvpMaster:
            selectMasterCard(row);
            break;
        case kPveSlave:
        case kPvpSlave:
            selectSlaveCard(row);
            break;
        case kUpgrade:
            // The record is stored before the screen change is posted, so the next screen finds it
            // when it is built. The evolve case follows the same order.
            kwuc->setCacheUpgradeDict(*row->itemDict());
            post("UpgradeLayer");
            break;
        case kForUpgrade:
            selectUpgradeSlaveCard(row);
            break;
        case kEvolve:
            kwuc->setCacheEvolveDict(*row->itemDict());
            post("EvolveLayer");
            break;
        case kEquipWeapon:
            equipWeapon(row);
            break;
        case kEquipZhenfa:
            equipZhenfa(row);
            break;
        default:
            break;
    }
}

void SelectRoleCard::selectMasterCard(RoleCardList* row) {
    // The refusal rests on the marks of the last setCardTag, here a card that needs more
    // leadership than the player's maximum.
    if (row->isShowUsed() || row->isShowLp()) return;
    // A member made leader stays in the member list; the team string sends its place as 0.
    masterCardID_ = cardIdOf(row);
    masterCardSystemID_ = ztJsonIntOf(*row->itemDict(), "f_system_card_id");
    countLPValue();
    setCardTag();
}

void SelectRoleCard::selectSlaveCard(RoleCardList* row) {
    if (row->isShowUsed() || row->isShowLp()) return;
    if (!slaveCardList_.is_array()) slaveCardList_ = json::array();
    const int id = cardIdOf(row);
    // Unticking is handled before the limit check, so a team of four can still be reduced.
    if (row->isSelected()) {
        for (auto it = slaveCardList_.begin(); it != slaveCardList_.end(); ++it) {
            if (ztJsonIntOf(*it, "f_player_card_id") == id) {
                slaveCardList_.erase(it);
                // The erase makes the iterator invalid, so the loop has to end here.
                break;
            }
        }
        countLPValue();
        setCardTag();
        return;
    }
    if (int(slaveCardList_.size()) >= kMaxSlaves) {
        toast(kSlaveLimitText);
        return;
    }
    if (!holdsCard(slaveCardList_, id)) {
        // The ids are stored as text, and teamString copies the card id's text into the team
        // string. Both fields are needed, since the leadership count is given these same records.
        slaveCardList_.push_back(
            {{"f_player_card_id", fmt::format("{}", id)},
             {"f_system_card_id", fmt::format("{}", ztJsonIntOf(*row->itemDict(), "f_system_card_id"))}});
    }
    countLPValue();
    setCardTag();
    ScreenServices::shared().checkTutorial();  // tutorial: a card joined the team
}

void SelectRoleCard::selectUpgradeSlaveCard(RoleCardList* row) {
    if (row->isShowUsed()) return;
    // A reference into the shared state: the edits below change cacheList itself, and setCardTag
    // and countPriceValue read them back from there.
    json& chosen = KWUC::sharedKWUC()->cacheList();
    if (!chosen.is_array()) chosen = json::array();
    const json& record = *row->itemDict();
    const auto found = std::find(chosen.begin(), chosen.end(), record);
    // As with members, unticking comes before the limit, so a full selection of five can still be
    // changed.
    if (row->isSelected()) {
        if (found != chosen.end()) chosen.erase(found);
    } else if (int(chosen.size()) >= kMaxMaterials) {
        return;  // a sixth material is refused without a word
    } else if (found == chosen.end()) {
        // Stores a copy of the record, so the material stays chosen when a page turn removes its
        // row.
        chosen.push_back(record);
    }
    setCardTag();
    countPriceValue();
    ScreenServices::shared().checkTutorial();  // tutorial: a card marked (or unmarked) for feeding
}

void SelectRoleCard::equipWeapon(RoleCardList* row) {
    // The row gives the card and cacheWeaponDict the weapon, which must have been put there before
    // this scene opened. The cache is emptied only in weaponFinished; equipZhenfa and
    // zhenfaFinished work in the same way.
    const json params = {
        {"card_id", ztJsonString(ztJsonMember(*row->itemDict(), "f_player_card_id"))},
        {"weapon_id", ztJsonString(ztJsonMember(KWUC::sharedKWUC()->cacheWeaponDict(), "f_player_weapon_id"))}};
    send("weapon/change", params, "weapon", &SelectRoleCard::weaponFinished);
}

void SelectRoleCard::equipZhenfa(RoleCardList* row) {
    const json params = {
        {"card_id", ztJsonString(ztJsonMember(*row->itemDict(), "f_player_card_id"))},
        {"zhenfa_id", ztJsonString(ztJsonMember(KWUC::sharedKWUC()->cacheZhenfaDict(), "f_player_zhenfa_id"))}};
    send("zhenfa/change", params, "zhenfa", &SelectRoleCard::zhenfaFinished);
}

// ---- Counters --------------------------------------------------------------------------

void SelectRoleCard::countLPValue() {
    // Needs both ids of the leader, so masterCardSystemID_ has to be set along with masterCardID_
    // before the call. A member list that is not an array is counted as empty.
    curLPValue_ = SqlMan::sharedSqlMan()->countLPValue(masterCardID_, masterCardSystemID_,
                                                       slaveCardList_.is_array() ? slaveCardList_ : json::array());
    const std::string lp = fmt::format("{}/{}", curLPValue_, KWUC::sharedKWUC()->userMaxLP());
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    if (sceneType_ == kPveSlave || sceneType_ == kPvpSlave) {
        const int members = slaveCardList_.is_array() ? int(slaveCardList_.size()) : 0;
        // The 4 in this text is written out and does not follow kMaxSlaves.
        bar->setTwoText(lp, fmt::format("{}/4", members));
    } else if (isMasterScene()) {
        bar->setOneText(lp);
    }
}

void SelectRoleCard::countPriceValue() {
    KWUC* kwuc = KWUC::sharedKWUC();
    const json& chosen = kwuc->cacheList();
    const int count = chosen.is_array() ? int(chosen.size()) : 0;
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    // With nothing chosen the bar goes away, and its button with it.
    if (count == 0) {
        bar->close();
        return;
    }
    bar->showUpgrade(this);
    bar->setParentCommander(this);

    const json& card = kwuc->cacheUpgradeDict();
    const MaterialPreview preview = materialPreview(chosen, card, kwuc->userCamp());
    kwuc->setCacheGetExp(float(preview.experience));
    kwuc->setCacheNeedGold(preview.silver);
    // Only a notice: the selection stands and the preview is still shown.
    if (kwuc->userGold() < preview.silver) toast(kSilverShortText);

    // The card's own experience plus the gain: 1200 and 300 give the level for 1500. The sum is
    // made in 64 bits and capped, so a very large gain cannot wrap to a negative figure.
    const int expAfter = ztSaturatedInt(std::int64_t{ztJsonIntOf(card, "f_exp")} + preview.experience);
    const int level = SqlMan::sharedSqlMan()->countLevelByExp(expAfter, ztJsonIntOf(card, "f_exp_type"));
    std::string levelText = fmt::format("{}", level);
    if (level >= ztJsonIntOf(card, "f_max_level")) {
        toast(kNearlyFullText);
        levelText = "MAX";
    }
    bar->setFourText(fmt::format("{}", preview.silver), fmt::format("{}", count), fmt::format("{}", preview.experience),
                     levelText);
}

// ---- Saving and replies ----------------------------------------------------------------

void SelectRoleCard::bottomToolsClick(BottomToolsBar*) {
    // Team scenes send the edited team. In scene 5 nothing is sent: the materials stay in
    // cacheList for the level-up screen, and an empty selection does nothing.
    if (isTeamScene()) {
        const std::string team = teamString(masterCardID_, slaveCardList_);
        send(isPvp() ? "pvp/change" : "card/change", {{"team", team}}, "change", &SelectRoleCard::changeFinished);
        return;
    }
    if (sceneType_ == kForUpgrade && !KWUC::sharedKWUC()->cacheList().empty()) post("UpgradeLayer");
}

void SelectRoleCard::changeFinished(const json& payload) {
    // The stored team changes only with the server's new one: a reply without
    // a list keeps it (the reset would leave the table empty).
    const json& list = ztJsonMember(payload, "list");
    SqlMan* sql = SqlMan::sharedSqlMan();
    if (list.is_array()) {
        if (isPvp()) {
            sql->resetPvpTeam(list);
        } else {
            sql->resetPveTeam(list);
        }
    }
    // The screen is left in both cases, with a new list or without one.
    post(isPvp() ? "PvpTeamLayer" : "MainLayer");
}

void SelectRoleCard::weaponFinished(const json&) {
    // Emptied once the reply has arrived, so the weapon is not left behind as the one to equip.
    KWUC::sharedKWUC()->setCacheWeaponDict(json::object());
    post("WeaponLayer");
}

void SelectRoleCard::zhenfaFinished(const json&) {
    KWUC::sharedKWUC()->setCacheZhenfaDict(json::object());
    post("ZhenfaLayer");
}

// ---- Helpers ---------------------------------------------------------------------------

void SelectRoleCard::cleanSelectItemList() { KWUC::sharedKWUC()->cacheList() = json::array(); }

void SelectRoleCard::cleanSelectItemListInterface(ZTObject*) { cleanSelectItemList(); }

ZTNode* SelectRoleCard::requestLayer() {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    // Without a root layer the screen itself carries the alerts and overlays.
    return root ? static_cast<ZTNode*>(root) : this;
}

void SelectRoleCard::send(const std::string& path, const json& params, const char* action,
                          void (SelectRoleCard::*onReply)(const json&)) {
    // The overlay and the alerts go on the root layer, which outlives the
    // screen; the reply reaches the screen only while it lives.
    ZTWeak<SelectRoleCard> self(this);
    GameCall::send(requestLayer(), path, params,
                   [self, onReply](const json& payload) {
                       // The lock also holds the screen for the length of the call, so a handler
                       // that posts a screen change can finish even if that change releases it.
                       if (Ref<SelectRoleCard> screen = self.lock()) (screen.get()->*onReply)(payload);
                   },
                   {.action = action});
}

void SelectRoleCard::toast(const std::string& text) { FoundationUI::shared().showToast(text, requestLayer()); }

void SelectRoleCard::post(const char* screenName) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screenName));
}
