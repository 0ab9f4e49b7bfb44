#pragma once
// The target checks of the actions that act on a particular kind of object.
// An action runs on any ZTObject; one that needs a node (or a colour node, or a
// node that flips) checks its target once, in startWithTarget, and refuses any
// other with ZTException(ZTInvalidArgumentException) naming the action. A null
// target is let through as null: such an action then does nothing, as a
// message to nil would.

class ZTAction;
class ZTFlipProtocol;
class ZTNode;
class ZTObject;
class ZTRGBAProtocol;

// target as a node.
ZTNode* ztActionNodeTarget(const ZTAction* action, ZTObject* target);
// target as a node that adopts ZTRGBAProtocol.
ZTRGBAProtocol* ztActionRGBATarget(const ZTAction* action, ZTObject* target);
// target as an object that adopts ZTFlipProtocol.
ZTFlipProtocol* ztActionFlipTarget(const ZTAction* action, ZTObject* target);
