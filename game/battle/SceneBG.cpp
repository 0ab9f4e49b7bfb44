#include "game/battle/SceneBG.h"

#include "game/foundation/state/KWUC.h"

bool SceneBG::init() { return initWithName(KWUC::sharedKWUC()->fightBG()); }

SceneBG* SceneBG::nodeWithName(const std::string& name) { return ztCreate<SceneBG>(ZT_INIT(initWithName, name)); }

bool SceneBG::initWithName(const std::string&) { return ZTNode::init(); }
