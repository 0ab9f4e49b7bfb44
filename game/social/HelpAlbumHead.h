#pragma once
// The head that the help albums share: the navigation background and the
// album's title across the top, and the return button at its left.
// Everything is added to the screen and lives as its child. Main thread only.

#include <string>

#include "engine/render/menus/ZTMenuItem.h"

class ZTLayer;
class ZTObject;

namespace helpalbum {

// The background, the title frame over it and the return button, which calls
// the selector on the target (held weakly).
void addHead(ZTLayer* screen, const std::string& title, ZTObject* target, const ZTMenuSelector& back);

}  // namespace helpalbum
