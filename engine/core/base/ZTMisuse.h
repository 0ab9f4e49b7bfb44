#pragma once
// Misuses of the node tree that the engine finds while the game runs (a
// structure change to a node taken off the stage or to a node that is
// removing all its children, a child that already has a parent, a node added
// into its own subtree, a null child, a scene switch without a scene) are
// reported and refused: the call changes nothing and returns, and the frame
// goes on. A player's client does not end over them.
//
// A report is one error line in the engine's log,
//   "refused misuse: <call> on <class>: <what was wrong>; <the fix>"
// and a call to the installed observer, which the test programs use to turn
// every report into a failure unless the case expects it.
//
// Main thread only, like the node tree.

#include <functional>
#include <string>

struct ZTMisuse {
    std::string className;  // the class of the node (or object) that refused the call
    std::string operation;  // the call: "addChild", "removeChild", "replaceScene", ...
    std::string reason;     // what was wrong, then the fix
};

// What every report's log line starts with.
inline constexpr const char* kZTMisuseLinePrefix = "refused misuse: ";

// Writes the line and tells the observer.
void ztReportMisuse(const ZTMisuse& misuse);

using ZTMisuseObserver = std::function<void(const ZTMisuse&)>;
// Installs the observer (an empty one: none) and answers the one it replaces.
ZTMisuseObserver ztSetMisuseObserver(ZTMisuseObserver observer);
