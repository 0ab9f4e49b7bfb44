#include "app/SceneTree.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/core/support/ZTArray.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/labels/ZTLabelBMFont.h"
#include "engine/render/labels/ZTLabelProtocol.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace app {

namespace {

// The texture a frame draws from, without loading one: a frame that knows
// only its file name has the texture cache's texture of that name, if any.
const ZTTexture2D* textureOf(const ZTSpriteFrame& frame) {
    if (frame.textureFilename().empty()) return frame.texture();
    const std::string key = ZTFileUtils::sharedFileUtils()->standarizePath(frame.textureFilename());
    return ZTTextureCache::sharedTextureCache()->textureForKey(key);
}

bool showsFrame(const ZTSprite& sprite, const ZTSpriteFrame& frame) {
    const ZTTexture2D* texture = sprite.texture();
    return texture && texture == textureOf(frame) && CGRectEqualToRect(sprite.textureRect(), frame.rect()) &&
           sprite.isTextureRectRotated() == frame.isRotated();
}

// The names of the cached frames by the texture they draw from.
class FrameNames {
public:
    FrameNames() {
        for (const auto& [name, frame] : ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrames()) {
            if (const ZTTexture2D* texture = textureOf(*frame)) byTexture_[texture].emplace_back(name, frame.get());
        }
    }

    // The first name (in name order) of a cached frame the node shows; "" for none.
    std::string of(const ZTNode* node) const {
        const auto* sprite = dynamic_cast<const ZTSprite*>(node);
        if (!sprite) return {};
        const auto found = byTexture_.find(sprite->texture());
        if (found == byTexture_.end()) return {};
        for (const auto& [name, frame] : found->second) {
            if (showsFrame(*sprite, *frame)) return name;
        }
        return {};
    }

private:
    std::map<const ZTTexture2D*, std::vector<std::pair<std::string, const ZTSpriteFrame*>>> byTexture_;
};

const std::string* textOf(ZTNode* node) {
    const auto* label = dynamic_cast<const ZTLabelProtocol*>(node);
    return label ? &label->string() : nullptr;
}

// The children in drawing order: by z, then by arrival, as a visit sorts them
// (the array itself is sorted only when the node is drawn).
std::vector<ZTNode*> childrenInDrawingOrder(const ZTNode* node) {
    std::vector<ZTNode*> children;
    if (const ZTArray* array = node->children()) {
        for (ZTNode* child : array->as<ZTNode>()) children.push_back(child);
    }
    std::stable_sort(children.begin(), children.end(), [](const ZTNode* a, const ZTNode* b) {
        return a->zOrder() < b->zOrder() || (a->zOrder() == b->zOrder() && a->orderOfArrival() < b->orderOfArrival());
    });
    return children;
}

// A bitmap-font label's children are its letters, which its text says.
bool listsChildren(const ZTNode* node) { return !dynamic_cast<const ZTLabelBMFont*>(node); }

double rounded(float value) { return std::round(double(value) * 100) / 100; }

nlohmann::ordered_json describe(ZTNode* node, const FrameNames& frames) {
    nlohmann::ordered_json out;
    out["class"] = node->className();
    out["tag"] = node->tag();
    out["position"] = {rounded(node->position().x), rounded(node->position().y)};
    out["size"] = {rounded(node->contentSize().width), rounded(node->contentSize().height)};
    out["visible"] = node->isVisible();
    if (std::string frame = frames.of(node); !frame.empty()) out["frame"] = std::move(frame);
    if (const std::string* text = textOf(node)) out["text"] = *text;
    if (auto* transition = dynamic_cast<ZTTransitionScene*>(node)) {
        // A transition draws the two scenes it is not the parent of.
        if (ZTScene* outgoing = transition->outScene()) out["outScene"] = describe(outgoing, frames);
        if (ZTScene* incoming = transition->inScene()) out["inScene"] = describe(incoming, frames);
    }
    if (listsChildren(node)) {
        nlohmann::ordered_json children = nlohmann::ordered_json::array();
        for (ZTNode* child : childrenInDrawingOrder(node)) children.push_back(describe(child, frames));
        if (!children.empty()) out["children"] = std::move(children);
    }
    return out;
}

void inDrawingOrder(ZTNode* node, const std::function<void(ZTNode*)>& visit) {
    visit(node);
    if (!listsChildren(node)) return;
    for (ZTNode* child : childrenInDrawingOrder(node)) inDrawingOrder(child, visit);
}

bool isShown(const ZTNode* node) {
    if (!node->isRunning()) return false;
    for (; node; node = node->parent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

std::set<const ZTObject*> touchDelegates() {
    std::set<const ZTObject*> delegates;
    if (const ZTTouchDispatcher* dispatcher = ZTDirector::sharedDirector()->touchDispatcher()) {
        for (const auto& handler : dispatcher->targetedHandlers()) delegates.insert(handler->delegate());
        for (const auto& handler : dispatcher->standardHandlers()) delegates.insert(handler->delegate());
    }
    return delegates;
}

bool getsTouches(const ZTNode* node, const std::set<const ZTObject*>& delegates) {
    for (; node; node = node->parent()) {
        if (delegates.count(node)) return true;
    }
    return false;
}

}  // namespace

nlohmann::ordered_json sceneTree(ZTNode* root) {
    if (!root) return nullptr;
    return describe(root, FrameNames());
}

std::optional<CGPoint> tapPoint(ZTNode* root, Shown kind, const std::string& what, std::string* why) {
    const char* noun = kind == Shown::Frame ? "the frame" : "the text";
    auto fail = [&](const std::string& reason) -> std::optional<CGPoint> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!root) return fail("no scene is running");

    const ZTSpriteFrame* frame = nullptr;
    if (kind == Shown::Frame) {
        const auto& cached = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrames();
        const auto found = cached.find(what);
        if (found == cached.end()) return fail(fmt::format("no loaded sprite sheet has the frame \"{}\"", what));
        frame = found->second.get();
    }
    auto shows = [&](ZTNode* node) {
        if (frame) {
            const auto* sprite = dynamic_cast<const ZTSprite*>(node);
            return sprite && showsFrame(*sprite, *frame);
        }
        const std::string* text = textOf(node);
        return text && *text == what;
    };

    ZTDirector* director = ZTDirector::sharedDirector();
    const CGSize screen = director->winSize();
    const std::set<const ZTObject*> delegates = touchDelegates();
    int showing = 0, shown = 0, touchable = 0;
    std::optional<CGPoint> point;
    inDrawingOrder(root, [&](ZTNode* node) {
        if (!shows(node)) return;
        ++showing;
        if (!isShown(node)) return;
        ++shown;
        if (!getsTouches(node, delegates)) return;
        ++touchable;
        const CGSize size = node->contentSize();
        const CGPoint centre = node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
        if (centre.x < 0 || centre.y < 0 || centre.x > screen.width || centre.y > screen.height) return;
        point = director->convertToUI(centre);  // the last one found is drawn on top
    });
    if (point) return point;
    if (showing == 0) return fail(fmt::format("no node shows {} \"{}\"", noun, what));
    if (shown == 0) return fail(fmt::format("{} node(s) show {} \"{}\", none of them visible", showing, noun, what));
    if (touchable == 0) {
        return fail(fmt::format("{} visible node(s) show {} \"{}\", none of them under a node that gets touches", shown,
                                noun, what));
    }
    return fail(fmt::format("{} node(s) that get touches show {} \"{}\", none with its centre on the screen",
                            touchable, noun, what));
}

}  // namespace app
