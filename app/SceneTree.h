#pragma once
// What the running scene shows, read from its nodes: the tree written beside
// the screenshot of a script's mark, and the node a script taps by the frame
// or the text it shows. Both read the nodes in the order the next frame draws
// them (the children as they stand, or as the sort that waits for them will
// leave them: by z, then by arrival) and load and change nothing, so a run
// that dumps its tree runs as one that does not. Main thread.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "engine/core/math/ZTGeometry.h"

class ZTNode;

namespace app {

// The tree under `root`: per node "class", "tag", "position" and "size"
// (points, in its parent), "scale" (where not 1), "visible", the sprite
// frame it shows ("frame", a name of the sprite frame cache) and a label's
// "text" (each only where there is one), and its "children", nested in drawing order (a bitmap-font
// label's letters left out); a transition also has its "outScene" and
// "inScene".
nlohmann::ordered_json sceneTree(ZTNode* root);

// What a scripted tap looks for.
enum class Shown { Frame, Text };

// Where a finger taps the node under `root` that shows the frame or the
// text: the centre of its box, in view points (origin top left, y down), of
// the topmost one (drawn last: the last in the tree's order) that is shown
// (running; it and every ancestor visible), gets touches (it or an ancestor
// is registered with the director's touch dispatcher, or its centre lies on
// the picture of a node that is: a label laid over a button), has its centre
// on the screen and is not covered there: no swallowing touch handler asked
// before its own, drawn over it, would take the touch (a bar, a dimmer, a
// menu's button; a clipping node's hole lets it through). Nothing, with *why
// saying what was found instead (what covers it), when there is none.
std::optional<CGPoint> tapPoint(ZTNode* root, Shown kind, const std::string& what, std::string* why);

}  // namespace app
