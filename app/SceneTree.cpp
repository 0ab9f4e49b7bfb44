#include "app/SceneTree.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/support/ZTArray.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/labels/ZTLabelBMFont.h"
#include "engine/render/labels/ZTLabelProtocol.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTClippingNode.h"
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

// The children in the order the next visit draws them: the array as it
// stands, or, when it waits for a sort, as the sort will leave it (stable, by
// z, then by arrival). Not by z and arrival alone: a visit resets the arrival
// of what it draws, and an array once sorted keeps its order until it is
// marked for sorting again.
std::vector<ZTNode*> childrenInDrawingOrder(const ZTNode* node) {
    std::vector<ZTNode*> children;
    if (const ZTArray* array = node->children()) {
        for (ZTNode* child : array->as<ZTNode>()) children.push_back(child);
    }
    if (node->isReorderChildDirty()) {
        std::stable_sort(children.begin(), children.end(), [](const ZTNode* a, const ZTNode* b) {
            return a->zOrder() < b->zOrder() ||
                   (a->zOrder() == b->zOrder() && a->orderOfArrival() < b->orderOfArrival());
        });
    }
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
    if (node->scaleX() != 1 || node->scaleY() != 1) out["scale"] = {rounded(node->scaleX()), rounded(node->scaleY())};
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

// The node's content box on the screen (world points).
CGRect worldBox(ZTNode* node) {
    const CGSize size = node->contentSize();
    return CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), node->nodeToWorldTransform());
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

bool isInside(const ZTNode* node, const ZTNode* ancestor) {
    for (; node; node = node->parent()) {
        if (node == ancestor) return true;
    }
    return false;
}

// What a tap on a node meets first: the one-by-one touch handlers are asked in
// dispatch order, and one that swallows a touch it claims keeps it from every
// handler after it. A node is covered at a point when a handler asked before
// its own, drawn over it, would claim the touch there and swallow it: a
// menu's visible, enabled item lying there, or a picture (a shown leaf, not
// wholly on the target) of any other swallowing node (a bar, a panel, a
// dimmer), or, for a node that draws no picture of its own, its box (a bare
// overlay that takes every touch). The target, its own handler and whatever
// holds it cover nothing.
class TouchCover {
public:
    struct Cover {
        const ZTNode* taker = nullptr;    // the registered node that takes the touch
        const ZTNode* picture = nullptr;  // what of it lies at the point
    };

    explicit TouchCover(ZTNode* root) {
        int order = 0;
        inDrawingOrder(root, [&](ZTNode* node) {
            order_[node] = order++;
            if (!node->children() || node->children()->count() == 0) leaves_.push_back(node);
        });
        if (const ZTTouchDispatcher* dispatcher = ZTDirector::sharedDirector()->touchDispatcher()) {
            for (const auto& handler : dispatcher->targetedHandlers()) {
                handlers_.push_back({dynamic_cast<const ZTNode*>(handler->delegate()), handler->swallowsTouches()});
                registered_.insert(handler->delegate());
            }
            for (const auto& handler : dispatcher->standardHandlers()) registered_.insert(handler->delegate());
        }
    }

    // What covers `target` at the world point, if anything.
    std::optional<Cover> at(const ZTNode* target, CGPoint point) const {
        const std::size_t own = ownHandler(target);
        for (std::size_t i = 0; i < own; ++i) {
            const Handler& handler = handlers_[i];
            const ZTNode* taker = handler.node;
            if (!handler.swallows || !taker || !isShown(taker) || isInside(taker, target) || isInside(target, taker)) {
                continue;
            }
            if (std::optional<Cover> cover = claims(taker, target, point)) return cover;
        }
        return std::nullopt;
    }

private:
    struct Handler {
        const ZTNode* node = nullptr;
        bool swallows = false;
    };

    // The dispatch place of the nearest registered node holding `target`;
    // after every one-by-one handler when that is none.
    std::size_t ownHandler(const ZTNode* target) const {
        for (const ZTNode* node = target; node; node = node->parent()) {
            for (std::size_t i = 0; i < handlers_.size(); ++i) {
                if (handlers_[i].node == node) return i;
            }
            if (registered_.count(node)) break;
        }
        return handlers_.size();
    }

    bool drawnOver(const ZTNode* node, const ZTNode* target) const {
        const auto a = order_.find(node), b = order_.find(target);
        return a != order_.end() && b != order_.end() && a->second > b->second && !isInside(node, target);
    }

    std::optional<Cover> claims(const ZTNode* taker, const ZTNode* target, CGPoint point) const {
        if (const auto* menu = dynamic_cast<const ZTMenu*>(taker)) {
            if (!menu->enabled() || !menu->children()) return std::nullopt;
            for (ZTNode* child : menu->children()->as<ZTNode>()) {
                const auto* item = dynamic_cast<const ZTMenuItem*>(child);
                if (item && item->isEnabled() && isShown(item) && drawnOver(item, target) &&
                    CGRectContainsPoint(worldBox(child), point)) {
                    return Cover{taker, item};
                }
            }
            return std::nullopt;
        }
        // A picture that lies wholly on the target is drawn on it, not over it:
        // the text of the field whose backdrop the target is takes the touch for it.
        const CGRect targetBox = worldBox(const_cast<ZTNode*>(target));
        bool pictured = false;
        for (ZTNode* leaf : leaves_) {
            if (!isShown(leaf) || !isInside(leaf, taker) || heldByAnother(leaf, taker)) continue;
            pictured = true;
            const CGRect box = worldBox(leaf);
            if (drawnOver(leaf, target) && CGRectContainsPoint(box, point) && !clippedAt(leaf, point) &&
                !CGRectContainsRect(targetBox, box)) {
                return Cover{taker, leaf};
            }
        }
        if (!pictured && drawnOver(taker, target) && CGRectContainsPoint(worldBox(const_cast<ZTNode*>(taker)), point)) {
            return Cover{taker, taker};
        }
        return std::nullopt;
    }

    // Whether a clipping node over the leaf keeps it from being drawn at the
    // point: outside its stencil's box, or inside it when inverted (a dimmer
    // with a hole that shows what is to be tapped).
    static bool clippedAt(const ZTNode* leaf, CGPoint point) {
        for (const ZTNode* node = leaf->parent(); node; node = node->parent()) {
            const auto* clipper = dynamic_cast<const ZTClippingNode*>(node);
            if (!clipper || !clipper->stencil()) continue;
            ZTNode* stencil = clipper->stencil();
            const CGRect box = CGRectApplyAffineTransform(stencil->boundingBox(),
                                                          const_cast<ZTClippingNode*>(clipper)->nodeToWorldTransform());
            const bool inStencil = stencil->isVisible() && CGRectContainsPoint(box, point);
            if (inStencil == clipper->isInverted()) return true;
        }
        return false;
    }

    // Whether a registered node between the leaf and the taker gets the leaf's touches.
    bool heldByAnother(const ZTNode* leaf, const ZTNode* taker) const {
        for (const ZTNode* node = leaf; node && node != taker; node = node->parent()) {
            if (registered_.count(node)) return true;
        }
        return false;
    }

    std::map<const ZTNode*, int> order_;
    std::vector<ZTNode*> leaves_;
    std::vector<Handler> handlers_;
    std::set<const ZTObject*> registered_;
};

// "BottomBar (its ZTSprite showing the frame "MainBottomBackground")".
std::string describeCover(const TouchCover::Cover& cover) {
    std::string text = cover.taker->className();
    if (cover.picture == cover.taker) return text;
    std::string shows;
    if (const std::string* label = textOf(const_cast<ZTNode*>(cover.picture))) {
        shows = fmt::format(" showing the text \"{}\"", *label);
    } else if (std::string frame = FrameNames().of(cover.picture); !frame.empty()) {
        shows = fmt::format(" showing the frame \"{}\"", frame);
    }
    return fmt::format("{} (its {}{})", text, cover.picture->className(), shows);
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
    // The pictures of what gets touches: a label laid over a button gets its
    // taps as well. The boxes of the shown leaves under a registered node.
    std::vector<CGRect> touchedPictures;
    inDrawingOrder(root, [&](ZTNode* node) {
        const bool leaf = !node->children() || node->children()->count() == 0;
        if (leaf && isShown(node) && getsTouches(node, delegates)) touchedPictures.push_back(worldBox(node));
    });
    auto onTouchedPicture = [&](CGPoint point) {
        return std::any_of(touchedPictures.begin(), touchedPictures.end(),
                           [point](const CGRect& box) { return CGRectContainsPoint(box, point); });
    };

    int showing = 0, shown = 0, touchable = 0;
    // The ones a finger can reach, bottom to top.
    std::vector<std::pair<ZTNode*, CGPoint>> onScreen;
    inDrawingOrder(root, [&](ZTNode* node) {
        if (!shows(node)) return;
        ++showing;
        if (!isShown(node)) return;
        ++shown;
        const CGRect box = worldBox(node);
        const CGPoint centre = CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box));
        if (!getsTouches(node, delegates) && !onTouchedPicture(centre)) return;
        ++touchable;
        if (centre.x < 0 || centre.y < 0 || centre.x > screen.width || centre.y > screen.height) return;
        onScreen.emplace_back(node, centre);
    });
    // The topmost one that nothing covers.
    const TouchCover covers(root);
    std::optional<TouchCover::Cover> topCover;
    for (auto it = onScreen.rbegin(); it != onScreen.rend(); ++it) {
        const std::optional<TouchCover::Cover> cover = covers.at(it->first, it->second);
        if (!cover) return director->convertToUI(it->second);
        if (!topCover) topCover = cover;
    }
    if (topCover) {
        const CGPoint at = director->convertToUI(onScreen.back().second);
        return fail(
            fmt::format("{} node(s) on the screen show {} \"{}\", each covered: at ({:.0f}, {:.0f}) {} takes "
                        "the touch first",
                        onScreen.size(), noun, what, at.x, at.y, describeCover(*topCover)));
    }
    if (showing == 0) return fail(fmt::format("no node shows {} \"{}\"", noun, what));
    if (shown == 0) return fail(fmt::format("{} node(s) show {} \"{}\", none of them visible", showing, noun, what));
    if (touchable == 0) {
        return fail(fmt::format("{} visible node(s) show {} \"{}\", none of them on or under a node that gets touches", shown,
                                noun, what));
    }
    return fail(fmt::format("{} node(s) that get touches show {} \"{}\", none with its centre on the screen",
                            touchable, noun, what));
}

}  // namespace app
