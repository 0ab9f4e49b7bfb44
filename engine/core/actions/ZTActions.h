#pragma once
// Every action of the engine, for code that builds animations from many
// families (the game's screens). Engine code includes the family it uses.

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionCamera.h"
#include "engine/core/actions/ZTActionCatmullRom.h"
#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/actions/ZTActionTween.h"
