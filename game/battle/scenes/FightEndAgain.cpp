// The result screen's way back into the same stage: the again button, the
// auto toggle and the chain of calls they start (see FightEndLayer.h).

#include <fmt/format.h>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Overlays.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TipMaid.h"

namespace {

using nlohmann::json;

// Every call of the chain raises the still overlay, which swallows touches
// while it runs.
GameCallOptions chainCall(const char* action, bool opened = true) {
    return {.loading = GameCallOptions::Loading::Still, .action = action, .opened = opened};
}

// The uid of the fight's assisting friend as the server wrote it; "" for none.
std::string fightFriendId() {
    return ztJsonString(ztJsonMember(ztJsonMember(KWUC::sharedKWUC()->lastFightDict(), "friend"), "f_uid"));
}

}  // namespace

bool FightEndLayer::autoFightOpen(int vip, int level) { return vip >= kAutoFightVip || level >= kAutoFightLevel; }

void FightEndLayer::autoFightClick(ZTObject*) {
    KWUC* state = KWUC::sharedKWUC();
    if (!autoFightOpen(state->userVip(), state->userLevel())) {
        TipMaid::sharedTipMaid()->needVip(kNeedVipText, this, this);
        state->setGameAutoFight(false);
        return;
    }
    state->setGameAutoFight(!state->gameAutoFight());
    showAutoFrames();
}

void FightEndLayer::showAutoFrames() {
    const bool on = KWUC::sharedKWUC()->gameAutoFight();
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    const char* normal = on ? "FightEndBtnCloseAutoOff" : "FightEndBtnAutoOff";
    const char* pressed = on ? "FightEndBtnCloseAutoOn" : "FightEndBtnAutoOn";
    if (frames->checkSpriteFrameByName(normal)) autoMenuItem_->setNormalSpriteFrame(frames->spriteFrameByName(normal));
    if (frames->checkSpriteFrameByName(pressed)) {
        autoMenuItem_->setSelectedSpriteFrame(frames->spriteFrameByName(pressed));
    }
}

void FightEndLayer::againClick(ZTObject*) {
    againMenuItem_->setIsEnabled(false);
    startChain();
}

void FightEndLayer::autoAddFriend() {
    if (!KWUC::sharedKWUC()->gameAutoFight()) return;
    startChain();
}

void FightEndLayer::startChain() {
    // The again button and the scheduled step may both come due: one chain.
    if (chainRunning_) return;
    chainRunning_ = true;
    const std::string friendId = fightFriendId();
    if (friendId.empty()) {
        // Nobody assisted this fight: there is no one to ask.
        checkAutoFight();
        return;
    }
    GameCall::call(this, "friend/request", {{"friend_id", friendId}}, &FightEndLayer::friendRequestFinished,
                   &FightEndLayer::chainStopped, chainCall("addFriend", false));
}

void FightEndLayer::friendRequestFinished(const json&) { checkAutoFight(); }

void FightEndLayer::checkAutoFight() {
    KWUC* state = KWUC::sharedKWUC();
    GameCall::call(this, "BeforeFight/checkpve",
                   {{"sl_id", fmt::format("{}", state->gameSubStage())}, {"type", fmt::format("{}", state->gameMode())}},
                   &FightEndLayer::checkFinished, &FightEndLayer::chainStopped,
                   {.loading = GameCallOptions::Loading::Still, .action = "canBeFight", .replyWhenDealtWith = true});
}

void FightEndLayer::checkFinished(const json& payload) {
    if (payload.is_null()) {
        // The reply's own alert is up.
        chainStopped();
        return;
    }
    if (ztJsonString(ztJsonMember(payload, "f_ret")) != "0") {
        getAutoFightFriend();
        return;
    }
    if (ztJsonString(ztJsonMember(payload, "code")) == kNoAttemptsCode) {
        TipMaid::sharedTipMaid()->pveTimesReset(this, this);
    } else {
        CloudTip::load(this, this)->show(ztJsonString(ztJsonMember(payload, "msg")));
    }
    KWUC::sharedKWUC()->setGameAutoFight(false);
    showAutoFrames();
    chainStopped();
}

void FightEndLayer::getAutoFightFriend() {
    GameCallOptions options = chainCall("getFriendList");
    options.replyWhenDealtWith = true;
    GameCall::call(this, "pve/friendlist", json::object(), &FightEndLayer::friendListFinished,
                   &FightEndLayer::chainStopped, options);
}

void FightEndLayer::friendListFinished(const json& payload) {
    if (payload.is_null()) {
        // The reply's own alert is up: the chain ends here, the player goes on.
        chainStopped();
        return;
    }
    const json& list = ztJsonMember(payload, "list");
    setAutoFightFriend(list.is_array() ? list : json::array());
}

void FightEndLayer::setAutoFightFriend(const json& list) {
    KWUC* state = KWUC::sharedKWUC();
    const json records = SqlMan::sharedSqlMan()->getRoleCardRows(list);
    if (records.is_array() && !records.empty()) {
        const json& chosen = records[0];
        state->setAssistingFriend(ztJsonInt(ztJsonMember(chosen, "f_uid")));
        state->setAssistingZhenfa(ztJsonString(ztJsonMember(chosen, "f_zhenfa_name")));
        // The friend's slot of the team takes the new friend's card.
        json team = json::array();
        for (const json& entry : state->teamArr()) {
            if (ztJsonInt(ztJsonMember(entry, "f_player_card_id")) == 1) {
                json card = chosen;
                card["f_player_card_id"] = "1";
                team.push_back(std::move(card));
            } else {
                team.push_back(entry);
            }
        }
        state->setTeamArr(std::move(team));
    } else {
        state->setAssistingFriend(0);
        state->setAssistingZhenfa("");
    }
    GameCall::call(this, "pve/setfriend", {{"friend_uid", fmt::format("{}", state->AssistingFriend())}},
                   &FightEndLayer::friendSetFinished, &FightEndLayer::chainStopped, chainCall("setFriend", false));
}

void FightEndLayer::friendSetFinished(const json&) { autoFight(); }

void FightEndLayer::autoFight() {
    stopAllActions();
    // After a fight resumed at start the battle scene would replay the stored
    // fight again: this one is a new fight, asked of the server.
    KWUC::sharedKWUC()->setFightFinished(1);
    ScreenServices& services = ScreenServices::shared();
    services.closeBars();
    FoundationUI::shared().closeLoading(this);
    ZTDirector::sharedDirector()->replaceScene(services.battleScene(KWUC::sharedKWUC()->gameMode() != 0));
}

void FightEndLayer::chainStopped() {
    chainRunning_ = false;
    requestFailed();
}
