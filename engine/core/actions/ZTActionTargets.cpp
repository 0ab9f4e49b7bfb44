/*
 * Casts an action's target to the interface the action works through. Null passes as null, and a
 * target of the wrong kind throws with the action's class name and the target's description in the
 * message.
 */
#include "engine/core/actions/ZTActionTargets.h"

#include <fmt/format.h>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTFlipProtocol.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"

namespace {
[[noreturn]] void refuse(const ZTAction* action, ZTObject* target, const char* needed) {
    throw ZTException(ZTInvalidArgumentException,
                      fmt::format("{} acts on {}: {} is not one; run the action on such a node", action->className(),
                                  needed, target->description()));
}
}  // namespace

ZTNode* ztActionNodeTarget(const ZTAction* action, ZTObject* target) {
    if (!target) return nullptr;
    auto* node = dynamic_cast<ZTNode*>(target);
    if (!node) refuse(action, target, "a ZTNode");
    return node;
}

ZTRGBAProtocol* ztActionRGBATarget(const ZTAction* action, ZTObject* target) {
    if (!target) return nullptr;
    auto* rgba = dynamic_cast<ZTRGBAProtocol*>(target);
    // Both casts must succeed, so an object that has colour but is no ZTNode is refused too; the
    // flip check below asks for the protocol alone.
    if (!rgba || !dynamic_cast<ZTNode*>(target)) {
        refuse(action, target, "a node with colour and opacity (ZTRGBAProtocol)");
    }
    return rgba;
}

ZTFlipProtocol* ztActionFlipTarget(const ZTAction* action, ZTObject* target) {
    if (!target) return nullptr;
    auto* flip = dynamic_cast<ZTFlipProtocol*>(target);
    if (!flip) refuse(action, target, "a node that flips (ZTFlipProtocol, such as a sprite)");
    return flip;
}
