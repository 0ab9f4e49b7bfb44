/*
 * Holds one scale behind accessors and one draw counter open to writers.
 */
#include "engine/core/base/ZTEngineGlobals.h"

namespace {
float contentScaleFactor = 1.0f;
}

std::uint32_t glDrawCount = 0;

float ztContentScaleFactor() { return contentScaleFactor; }
void ztSetContentScaleFactor(float scale) { contentScaleFactor = scale; }
