#pragma once
// SelectRoleCard: the card picker, the one screen on which the player
// chooses cards of the own collection for another screen. One class serves
// nine uses, its scenes:
//   0 the stage team's leader, 1 its members ("list/pvemonsterlist", "list/pvelist"),
//   2 the PvP team's leader, 3 its members ("list/pvpmonsterlist", "list/pvplist"),
//   4 the card to level up ("list/uplist"),
//   5 the cards it eats ("list/eatlist", with "select_id" the card being levelled),
//   6 the card to evolve ("list/evlovelist"),
//   7 the card to carry a treasure, 8 a formation ("list/equiplist", "list/equipzhenfalist").
// The root scene builds each under its screen name ("selectPveMaster" ...
// "selectWithEquipZhenfa", see factoryOf).
//
// The list pages as every server list does (PagedList.h); its rows are
// picker rows (RoleCardList kind 1, or the experience kind 12 in scene 5)
// whose marks this screen sets (setCardTag) and whose taps it hears. Above
// the list the title bar (SelectRoleCardNavBar); below it, in the team scenes
// and once a material is chosen in scene 5, the shared tool bar
// (BottomToolsBar) with its counters and its save button.
//
// Team scenes (0 to 3): the stored leader and members are read once from the
// local team tables (SqlMan); the edits live only in this screen until the
// save, which sends the team string ("11,12,13,0,0,": the leader, then the
// four member places, each id followed by a comma, a member that became the
// leader sent as 0) to "card/change" (stage team) or "pvp/change" (PvP team).
// The reply's "list" becomes the stored team and the screen leaves for home
// or the PvP formation. A reply without a "list" array leaves the stored team
// as it was (the table is never wiped for want of a list).
//
// Level-up materials (scene 5) live in KWUC cacheList (compared by content),
// at most five; the preview (experience, silver, predicted level) goes to
// KWUC cacheGetExp / cacheNeedGold and the tool bar. Opening any scene, and
// leaving scene 5 by the return button, empties cacheList.
//
// Scenes 4 and 6 hand the chosen card over (KWUC cacheUpgradeDict /
// cacheEvolveDict) to the level-up or evolution screen; scenes 7 and 8 send
// "weapon/change" / "zhenfa/change" with the treasure or formation of KWUC
// cacheWeaponDict / cacheZhenfaDict and leave for its list.
//
// Alerts, toasts and the requests' wait overlay go on KWUC rootLayer (the
// screen itself when there is none), which outlives the screen; a reply that
// comes after the screen went is dropped. A failed request shows the network
// alert and changes nothing. The screen reports no page view.
//
// Who outlives whom: the screen owns its rows, its title bar and its paging;
// the list scroller (ScrollMan) and the tool bar are shared and given back
// when it leaves. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/Filter.h"
#include "game/cards/PagedList.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/BottomToolsBar.h"

class SelectRoleCardNavBar;

class SelectRoleCard : public ZTLayer,
                       public PagedListView,
                       public ScrollManPageUp,
                       public ScrollManPageNext,
                       public FilterLoadCommander,
                       public RoleCardListCommander,
                       public BottomToolsBarCommander,
                       public ZTAlertCommander {
    ZT_CLASS(SelectRoleCard)

public:
    enum Scene : int {
        kPveMaster = 0,
        kPveSlave = 1,
        kPvpMaster = 2,
        kPvpSlave = 3,
        kUpgrade = 4,
        kForUpgrade = 5,
        kEvolve = 6,
        kEquipWeapon = 7,
        kEquipZhenfa = 8,
    };
    static constexpr int kSceneCount = 9;
    static constexpr float kScrollH = 320;
    static constexpr int kMaxSlaves = 4;
    static constexpr int kMaxMaterials = 5;

    static constexpr const char* kSlaveLimitText = "只能上阵4位副将";
    static constexpr const char* kSilverShortText = "大仙，修真需要的银两不够啦！";
    static constexpr const char* kNearlyFullText = "将星马上就满级啦！选再多也是浪费啊...";
    static constexpr const char* kLeaderAlertText = "此卡已任命为副将，是否替换为主将？";
    // With the treasure's or formation's name in place of %@.
    static constexpr const char* kEquipAlertText = "此卡已装备[%@]，是否替换？";

    // The nine factories: a new picker in that scene, autoreleased.
    static SelectRoleCard* layerWithPveMaster() { return layerWithScene(kPveMaster); }
    static SelectRoleCard* layerWithPveSlave() { return layerWithScene(kPveSlave); }
    static SelectRoleCard* layerWithPvpMaster() { return layerWithScene(kPvpMaster); }
    static SelectRoleCard* layerWithPvpSlave() { return layerWithScene(kPvpSlave); }
    static SelectRoleCard* layerWithUpgrade() { return layerWithScene(kUpgrade); }
    static SelectRoleCard* layerWithForUpgrade() { return layerWithScene(kForUpgrade); }
    static SelectRoleCard* layerWithEvolve() { return layerWithScene(kEvolve); }
    static SelectRoleCard* layerWithEquipWeapon() { return layerWithScene(kEquipWeapon); }
    static SelectRoleCard* layerWithEquipZhenfa() { return layerWithScene(kEquipZhenfa); }
    static SelectRoleCard* layerWithScene(int sceneType);
    bool initWithScene(int sceneType);

    // The list endpoint of a scene.
    static const char* endpointOf(int sceneType);
    // The screen name the root scene builds a scene under.
    static const char* screenNameOf(int sceneType);

    // The team string of a leader and the members being edited (slot records
    // {"f_player_card_id", "f_system_card_id"}): five ids, each followed by a comma.
    static std::string teamString(int masterCardId, const nlohmann::json& slaveCardList);
    // What the chosen materials give and cost: the experience (each card's
    // value cut toward zero, as its experience row shows it) and the silver
    // (the levelled card's level x the count x 100).
    struct MaterialPreview {
        int experience = 0;
        int silver = 0;
    };
    static MaterialPreview materialPreview(const nlohmann::json& materials, const nlohmann::json& upgradeCard,
                                           int userCamp);

    // The paging (PagedList.h): the list scroller's arrows and swipes turn pages.
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;
    void filterLoad(const std::string& code) override;

    // A tap on a row, and the pick of the scene (after any confirmation).
    void rCLClick(RoleCardList* row) override;
    void itemClicked(RoleCardList* row);
    void selectMasterCard(RoleCardList* row);
    void selectSlaveCard(RoleCardList* row);
    void selectUpgradeSlaveCard(RoleCardList* row);
    void equipWeapon(RoleCardList* row);
    void equipZhenfa(RoleCardList* row);
    // The replace alerts confirmed: the row they asked about is picked.
    void zTAClose(ZTAlert* alert) override;

    // The tool bar of the team scenes.
    void showChangeTeamToolBar();
    // The leadership of the team being edited, and its counters.
    void countLPValue();
    // The preview of the chosen materials (scene 5).
    void countPriceValue();
    // Every row's marks, by the scene's rules.
    void setCardTag();
    // The tool bar's save button.
    void bottomToolsClick(BottomToolsBar* bar) override;

    // The replies of the change, weapon and zhenfa calls.
    void changeFinished(const nlohmann::json& payload);
    void weaponFinished(const nlohmann::json& payload);
    void zhenfaFinished(const nlohmann::json& payload);

    // Empties KWUC cacheList (the title bar calls the second form).
    void cleanSelectItemList();
    void cleanSelectItemListInterface(ZTObject* sender);
    void cleanItemList();

    // Gives the list scroller and the tool bar back and takes the rows out of
    // the scroller, while the screen still takes changes.
    void onExit() override;

    int sceneType() const { return sceneType_; }
    int curLPValue() const { return curLPValue_; }
    int masterCardID() const { return masterCardID_; }
    int masterCardSystemID() const { return masterCardSystemID_; }
    int pveMasterCardID() const { return pveMasterCardID_; }
    int pvpMasterCardID() const { return pvpMasterCardID_; }
    bool loadSlaveCard() const { return loadSlaveCard_; }
    const nlohmann::json& slaveCardList() const { return slaveCardList_; }
    const nlohmann::json& pveSlaveCardList() const { return pveSlaveCardList_; }
    const nlohmann::json& pvpSlaveCardList() const { return pvpSlaveCardList_; }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }
    SelectRoleCardNavBar* navBar() const { return sRCNavBar_; }
    const PagedList& paged() const { return *paged_; }
    PagedList& paged() { return *paged_; }

protected:
    ~SelectRoleCard() override = default;

    // A list reply, handed to the paging.
    void pageFinished(const nlohmann::json& payload);
    void pagedListClear() override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    bool isTeamScene() const { return sceneType_ >= kPveMaster && sceneType_ <= kPvpSlave; }
    bool isMasterScene() const { return sceneType_ == kPveMaster || sceneType_ == kPvpMaster; }
    bool isPvp() const { return sceneType_ == kPvpMaster || sceneType_ == kPvpSlave; }
    // The stored leader and members, read once.
    void readStoredTeam();
    // Where alerts, toasts and the requests' overlays go.
    ZTNode* requestLayer();
    // A call whose overlay and alerts go on the request layer; its reply to the member while the screen lives.
    void send(const std::string& path, const nlohmann::json& params, const char* action,
              void (SelectRoleCard::*onReply)(const nlohmann::json&));
    void toast(const std::string& text);
    // The two-button alert about the row, confirmed through zTAClose.
    void askAbout(RoleCardList* row, const std::string& text);
    static void post(const char* screenName);

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    SelectRoleCardNavBar* sRCNavBar_ = nullptr;  // a child: lives as long as the screen
    int sceneType_ = 0;
    int curLPValue_ = 0;
    int pveMasterCardID_ = 0;
    int pvpMasterCardID_ = 0;
    int masterCardID_ = 0;
    int masterCardSystemID_ = 0;
    bool loadSlaveCard_ = false;
    std::vector<Ref<RoleCardList>> itemList_;
    nlohmann::json slaveCardList_;     // null until read
    nlohmann::json pveSlaveCardList_;  // null until read
    nlohmann::json pvpSlaveCardList_;  // null until read
    // The row a replace alert asks about.
    Ref<RoleCardList> confirmRow_;
    // Made in init, once the scene (and so the endpoint) is known.
    std::optional<PagedList> paged_;
};
