#pragma once
// SceneBG: the stage background of the battle scenes, built from the sheet
// that StageMan unpacked into the caches folder ("<name>_SceneSheet.plist"
// with its ZTZ-wrapped PVR texture).
//
// It holds the upper part (frame "<leaf>_01") and, when the sheet has it, the
// lower part ("<leaf>_02") below it; both are drawn without smoothing. The
// content size is the parts' width by their heights together, and the upper
// part's top edge meets the node's top edge. The battle scene hangs it from
// the top of the screen: at (W/2, H - content height).
//
// A background whose sheet or upper frame cannot be loaded gives an empty
// node (no parts, zero size): the battle is then drawn on the plain scene.
// The parts are children and live as long as the node. Main thread only.

#include <string>

#include "engine/core/nodes/ZTNode.h"

class ZTSprite;

class SceneBG : public ZTNode {
    ZT_CLASS(SceneBG)

public:
    // The background of KWUC fightBG.
    bool init() override;
    // The background of a name ("stage_bg/n000").
    static SceneBG* nodeWithName(const std::string& name);
    virtual bool initWithName(const std::string& name);

    ZTSprite* upper() const { return upper_; }
    ZTSprite* lower() const { return lower_; }

private:
    ZTSprite* upper_ = nullptr;  // children of this node
    ZTSprite* lower_ = nullptr;
};
