#pragma once
// HelpMainLayer: the help and settings menu, opened from home; the settings,
// binding and album pages come back to it. Under the title bar a list of
// HelpMainMenuItem rows slides in from the right, one per entry of the
// build's channel (KWUC hockName, which the channel adapter sets from the
// channel code of the Settings): album pages, settings and binding open by
// screen name ("LOADLAYER"); exit logs out of the game (HockMan logout),
// announcement shows the notice page on the root layer, switch account and
// user centre open the channel kit's account centre; feedback and invitation
// call the adapter, which does nothing with them. The menu makes no server
// call of its own. The page owns its rows; the shared list scroller is built
// for it. Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/TrialRow.h"

class HelpMainMenuItem;

class HelpMainLayer : public ZTLayer, public TrialRowCommander {
    ZT_CLASS(HelpMainLayer)

public:
    static constexpr float kScrollH = 320;
    static constexpr float kRowPitch = 58;
    static constexpr const char* kInviteText = "这是我见过国内画得最牛的卡牌了，做得满有诚意的，你看一下哈!";

    // The entries ({"name", "click"}) of a channel's menu, top to bottom.
    static std::vector<nlohmann::json> entriesFor(std::string_view channel);

    static HelpMainLayer* layer();
    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The rows of the channel's entries.
    void loadPage();
    // Performs the row's "click".
    void helpMainItemClick(HelpMainMenuItem* row);
    void trialItemClick(TrialRow* row) override;
    void cleanItemList();

    const std::vector<Ref<TrialRow>>& itemList() const { return itemList_; }

protected:
    ~HelpMainLayer() override = default;

private:
    std::vector<Ref<TrialRow>> itemList_;
};
