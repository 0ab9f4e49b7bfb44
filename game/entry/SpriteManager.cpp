/*
 * Frees cached sprite frames and animations by file name, so that art of screens no longer shown
 * does not pile up. Two pairs of fixed lists name what may be dropped: screen art and battle art.
 * The release methods differ in which pair they walk, which names they keep and whether battle art
 * goes too; they end in drop, which does the removing. A file missing from these lists is not
 * released here, so new art has to be entered in them as well as in its screen's row.
 */
#include "game/entry/SpriteManager.h"

#include <algorithm>

#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"

namespace {

using Names = std::vector<std::string>;

// prefix + the numbers from..to (by step), zero-padded to width, + suffix.
void appendNumbered(Names& out, const std::string& prefix, int from, int to, int width, const std::string& suffix,
                    int step = 1) {
    // The upper bound is included when the step lands on it: 1 to 51 by 5 gives 1, 6, 11 and so on
    // up to 51, eleven names.
    for (int i = from; i <= to; i += step) {
        std::string digits = std::to_string(i);
        // Width is a minimum: with width 2, 7 becomes "07" and 12 stays as it is. The test also
        // keeps the unsigned subtraction from wrapping when the number is longer than the width.
        if (int(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
        out.push_back(prefix + digits + suffix);
    }
}

// Copies the lists one after another and leaves duplicates in, which is harmless because the
// result is only searched. The pointers must not be null.
Names joined(std::initializer_list<const Names*> lists) {
    Names out;
    for (const Names* list : lists) out.insert(out.end(), list->begin(), list->end());
    return out;
}

}  // namespace

SpriteManager* SpriteManager::sharedSpriteManager() {
    // detach gives up the owning handle, so nothing releases the object and the plain pointer
    // stays valid.
    static SpriteManager* shared = ztMake<SpriteManager>().detach();  // lives as long as the process
    return shared;
}

const Names& SpriteManager::screenAnimations() {
    // The list is built once, on the first call, and later calls return the same object, so
    // callers may hold the reference.
    static const Names names = [] {
        Names n = {"ZLoading.plist", "SLoading.plist"};
        // Gives BeginAni01.plist to BeginAni22.plist.
        appendNumbered(n, "BeginAni", 1, 22, 2, ".plist");
        for (const char* name :
             {"CallingFire.plist", "CallingMan.plist", "FishMan.plist", "FishWater.plist", "LevelUpEffectA.plist",
              "LevelUpEffectB.plist", "LevelUpEffectC.plist", "LevelUpLights.plist", "LotteryBGLight.plist",
              "LotteryBGLight2.plist", "LotteryBadBook.plist", "LotteryBook.plist", "LotteryLight.plist",
              "LotteryLight2.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist", "NvwaCome.plist",
              "NewEnd.plist", "NewWait.plist", "NewEnter.plist", "MoneyNor.plist", "MoneyPro.plist", "FAQ.plist",
              "CommonLightA.plist", "RebornAmazing.plist", "RebornBtnDo.plist", "RebornBtnPsychic.plist",
              "RebornMan.plist", "RebornSweat.plist", "ShopVipBtnWait.plist", "TipMaidWait.plist",
              "TipMaidWaitB.plist"}) {
            n.emplace_back(name);
        }
        return n;
    }();
    return names;
}

const Names& SpriteManager::screenSheets() {
    static const Names names = [] {
        Names n = {"Adventure_Sheet.plist", "Loading_AniSheet.plist", "BSICardFrameSprite_Sheet.plist",
                   "Bag_Sheet.plist"};
        // The number stands in the middle of the name: Begin01Sprite_Sheet.plist to
        // Begin11Sprite_Sheet.plist.
        appendNumbered(n, "Begin", 1, 11, 2, "Sprite_Sheet.plist");
        for (const char* name :
             {"CallingFire_Sheet.plist", "CallingMan_Sheet.plist", "Calling_Sheet.plist", "CommonBar_Sheet.plist",
              "Common_Sheet.plist", "DailyLottery_Sheet.plist", "FisherMan_Sheet.plist", "FisherWater_Sheet.plist",
              "Fisher_Sheet.plist", "Friend_Sheet.plist", "Help_Sheet.plist", "HeroList_Sheet.plist",
              "HeroUpgradeSprite_Sheet.plist", "ItemsSprite_Sheet.plist", "LevelUpEffect_Sheet.plist",
              "List_Sheet.plist", "LotteryBGLight_Sheet1.plist", "LotteryBGLight_Sheet2.plist",
              "LotteryBadBook_Sheet.plist", "LotteryBook_Sheet.plist", "LotteryLight_Sheet1.plist",
              "LotteryLight_Sheet2.plist", "LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist",
              "MCardFrameSprite_Sheet.plist", "MainLayer_Sheet.plist", "Message_Sheet.plist", "Notice_Sheet.plist",
              "NvwaCome_Sheet.plist", "Nvwa_Sheet.plist", "PvpListSprite_Sheet.plist",
              "PveLineUpSprite_PveLineUpSheet.plist", "Shop_Sheet.plist", "SmallWeaponSprite_Sheet.plist",
              "SmallZhenfaSprite_Sheet.plist", "Teacher_Sheet.plist", "TitleSprite_Sheet.plist",
              "TrialSprite_Sheet.plist", "TaskSprite_Sheet.plist", "Welcome_Sheet.plist", "New_AniSheet.plist",
              "Money_AniSheet.plist", "FAQ_AniSheet.plist", "CommonLight_Sheet.plist", "Reborn_Sheet.plist",
              "PassPort_Sheet.plist", "RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist",
              "Tip_Sheet.plist", "TipTitle_Sheet.plist"}) {
            n.emplace_back(name);
        }
        return n;
    }();
    return names;
}

// Battle animations, kept apart from the screen ones so that either group can be dropped while the
// other stays cached.
const Names& SpriteManager::battleAnimations() {
    static const Names names = [] {
        Names n = {"Attack1.plist",           "FightLose.plist",          "FightStart.plist",
                   "FightWin.plist",          "GetBox.plist",             "GetMoney.plist",
                   "PVPAddBufEffect.plist",   "PVPAtomEffect.plist",      "PVPCardFirstEffect.plist",
                   "PVPCardLastEffect.plist", "PVPChallenge.plist"};
        // Width 1 adds no zeros: PostEffect1.plist to PostEffect11.plist. The padding has to match
        // the file names, since the caches are asked by exact name.
        appendNumbered(n, "PostEffect", 1, 11, 1, ".plist");
        appendNumbered(n, "RecEffect", 1, 14, 1, ".plist");
        appendNumbered(n, "Round", 1, 3, 2, ".plist");
        // Gives Zhenfa001.plist, Zhenfa006.plist and so on to Zhenfa051.plist.
        appendNumbered(n, "Zhenfa", 1, 51, 3, ".plist", 5);
        // Two calls because the numbers have a gap: 10 and 11 are not in the list.
        appendNumbered(n, "buff", 7, 9, 1, ".plist");
        appendNumbered(n, "buff", 12, 18, 1, ".plist");
        for (const char* name :
             {"buffdie.plist", "guangxiao.plist", "suduxian.plist", "taiji.plist", "FightIsSk.plist"}) {
            n.emplace_back(name);
        }
        return n;
    }();
    return names;
}

const Names& SpriteManager::battleSheets() {
    static const Names names = [] {
        Names n = {"AttackSprite_AttackSheet.plist",
                   "BuffSprite_EffectSheet.plist",
                   "FightAniSprite_FightStartAniSheet.plist",
                   "FightEndLayerSprite_EffectSheet.plist",
                   "FightEndSprite_EffectSheet.plist",
                   "FightSprite_FightSheet.plist",
                   "GetSomthingSprite_EffectSheet.plist",
                   "GuangxiaoSprite_EffectSheet.plist",
                   "PVPAddBufEffectSprite_EffectSheet.plist",
                   "PVPAtomEffectSprite_EffectSheet.plist",
                   "PVPCardFirstEffectSprite_EffectSheet.plist",
                   "PVPChallengeSprite_EffectSheet.plist",
                   "PostEffect1-8Sprite_EffectSheet.plist",
                   "PostEffect9-11Sprite_EffectSheet.plist",
                   "RecEffect1-3Sprite_EffectSheet.plist",
                   "RecEffect12-13Sprite_EffectSheet.plist",
                   "RecEffect14Sprite_EffectSheet.plist",
                   "RecEffect4-11Sprite_EffectSheet.plist",
                   "RoundSprite_RoundSheet.plist",
                   "SuduxianSprite_EffectSheet.plist",
                   "TaijiSprite_EffectSheet.plist"};
        // Same numbers as the Zhenfa animations above, so each of those has a sheet here; a change
        // to one range belongs in the other too.
        appendNumbered(n, "Zhenfa", 1, 51, 3, "Sprite_ZhenfaSheet.plist", 5);
        n.emplace_back("PvpEndSprite_Sheet.plist");
        return n;
    }();
    return names;
}

// Animations that stay cached across tab switches. Each is also in screenAnimations; a name that
// is not there would have no effect, since keeping only means being skipped while that list is
// walked.
const Names& SpriteManager::coreAnimations() {
    static const Names names = {"ZLoading.plist",     "SLoading.plist",       "NewEnd.plist",
                                "NewWait.plist",      "NewEnter.plist",       "MoneyNor.plist",
                                "MoneyPro.plist",     "FAQ.plist",            "CommonLightA.plist",
                                "ShopVipBtnWait.plist", "TipMaidWait.plist", "TipMaidWaitB.plist"};
    return names;
}

// The sheets that go with coreAnimations, under the same rule: each one is also in screenSheets.
const Names& SpriteManager::coreSheets() {
    static const Names names = {"Loading_AniSheet.plist",        "BSICardFrameSprite_Sheet.plist",
                                "CommonBar_Sheet.plist",         "Common_Sheet.plist",
                                "ItemsSprite_Sheet.plist",       "List_Sheet.plist",
                                "MCardFrameSprite_Sheet.plist",  "SmallWeaponSprite_Sheet.plist",
                                "SmallZhenfaSprite_Sheet.plist", "Teacher_Sheet.plist",
                                "New_AniSheet.plist",            "Money_AniSheet.plist",
                                "FAQ_AniSheet.plist",            "CommonLight_Sheet.plist",
                                "Tip_Sheet.plist",               "TipTitle_Sheet.plist"};
    return names;
}

// Walks the two lists and removes from the caches each name that is not in keep. One keep list
// serves both kinds, as animations and sheets are told apart by their file names. Names that are
// in neither list are left alone, whatever keep says.
void SpriteManager::drop(const Names& animations, const Names& sheets, const Names& keep, bool thenBattle) {
    const auto kept = [&keep](const std::string& name) {
        // Compares the whole file name, extension and case included, so a misspelt entry in keep
        // protects nothing.
        return std::find(keep.begin(), keep.end(), name) != keep.end();
    };
    ZTAnimationCache* animationCache = ZTAnimationCache::sharedAnimationCache();
    for (const std::string& name : animations) {
        if (kept(name)) continue;
        animationCache->removeAnimationByName(name);
        // An animation may be cached under its file name or under the bare name, so both keys are
        // removed: "FAQ.plist" and "FAQ". Cutting the ending relies on each name in the animation
        // lists ending in ".plist".
        animationCache->removeAnimationByName(name.substr(0, name.size() - std::string(".plist").size()));
    }
    ZTSpriteFrameCache* frameCache = ZTSpriteFrameCache::sharedSpriteFrameCache();
    for (const std::string& sheet : sheets) {
        if (!kept(sheet)) frameCache->removeSpriteFramesFromFile(sheet);
    }
    // The second pass has its own empty keep list, so battle files named in keep are dropped here
    // too. It passes false for thenBattle, which ends the recursion after one step.
    if (thenBattle) releaseFightAllSprite();
}

// Keeps the core plus what the row says the screen draws from, so a tab's art is maintained in the
// screen table alone. Battle art goes completely, even if the row names some.
void SpriteManager::releaseSpriteExcludeScreen(const RootLayer::ScreenRow& row) {
    const Names keep = joined({&coreAnimations(), &coreSheets(), &row.art.sheets, &row.art.animations});
    drop(screenAnimations(), screenSheets(), keep, true);
}

namespace {

void releaseExcludeTab(SpriteManager* manager, const char* tab) {
    // The tab must be spelt as in the screen table; for a name without a row nothing is released.
    if (const RootLayer::ScreenRow* row = RootLayer::findScreen(tab)) manager->releaseSpriteExcludeScreen(*row);
}

}  // namespace

void SpriteManager::releaseSpriteExcludeMainLayer() { releaseExcludeTab(this, "MainLayer"); }
void SpriteManager::releaseSpriteExcludeTrialLayer() { releaseExcludeTab(this, "TrialLayer"); }
void SpriteManager::releaseSpriteExcludePvpLayer() { releaseExcludeTab(this, "PvpListLayer"); }
void SpriteManager::releaseSpriteExcludeFriendLayer() { releaseExcludeTab(this, "FriendLayer"); }
void SpriteManager::releaseSpriteExcludeAdventureLayer() { releaseExcludeTab(this, "AdventureLayer"); }
void SpriteManager::releaseSpriteExcludeShopLayer() { releaseExcludeTab(this, "ShopLayer"); }

// For going into a fight: battle art already cached stays, because the last argument is false. The
// keep list is smaller than the core: the List, Money, FAQ, CommonLight and Tip sheets, for
// example, are dropped and have to be loaded again afterwards.
void SpriteManager::releaseSpriteExcludeFightLayer() {
    static const Names keep = {"ZLoading.plist",
                               "SLoading.plist",
                               "NewEnd.plist",
                               "NewWait.plist",
                               "NewEnter.plist",
                               "Loading_AniSheet.plist",
                               "BSICardFrameSprite_Sheet.plist",
                               "CommonBar_Sheet.plist",
                               "Common_Sheet.plist",
                               "ItemsSprite_Sheet.plist",
                               "MCardFrameSprite_Sheet.plist",
                               "SmallWeaponSprite_Sheet.plist",
                               "SmallZhenfaSprite_Sheet.plist",
                               "Teacher_Sheet.plist",
                               "New_AniSheet.plist"};
    drop(screenAnimations(), screenSheets(), keep, false);
}

// Walks the battle lists only, so screen art is untouched. The three names kept are sheets, so the
// battle animations are all removed.
void SpriteManager::releaseSpriteExcludeFightEndLayer() {
    static const Names keep = {"FightEndLayerSprite_EffectSheet.plist", "FightSprite_FightSheet.plist",
                               "PvpEndSprite_Sheet.plist"};
    drop(battleAnimations(), battleSheets(), keep, false);
}

// With an empty keep list both battle lists are dropped whole; screen art stays.
void SpriteManager::releaseFightAllSprite() { drop(battleAnimations(), battleSheets(), {}, false); }

// Does not build on the core lists: it keeps Welcome_Sheet.plist and PassPort_Sheet.plist, which
// are not core, and lets go of core sheets such as CommonBar_Sheet.plist. A name added to the core
// is therefore not kept here unless it is added to this list as well.
void SpriteManager::releaseSpriteExcludeLoginLayer() {
    static const Names keep = {"ZLoading.plist",         "SLoading.plist",         "NewEnd.plist",
                               "NewWait.plist",          "NewEnter.plist",         "FAQ.plist",
                               "CommonLightA.plist",     "ShopVipBtnWait.plist",   "TipMaidWait.plist",
                               "TipMaidWaitB.plist",     "Loading_AniSheet.plist", "Common_Sheet.plist",
                               "Welcome_Sheet.plist",    "New_AniSheet.plist",     "FAQ_AniSheet.plist",
                               "CommonLight_Sheet.plist", "PassPort_Sheet.plist"};
    drop(screenAnimations(), screenSheets(), keep, true);
}

// Drops the core and the shared sheets too, so whatever is drawn next must have its art loaded
// again, as RootLayer::loadArt does for files not in the caches.
void SpriteManager::releaseAllSprite() { drop(screenAnimations(), screenSheets(), {}, true); }
