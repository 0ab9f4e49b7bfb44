#include "game/battle/FightMan.h"

void FightMan::playZhenfa(int, int, const std::string&, ZTLayer*) {}
