#pragma once
// Probes the list-row tests share: what a row shows and how many menus it has.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTNode.h"
#include "engine/render/menus/ZTMenu.h"
#include "game/foundation/ui/VKScrollView.h"

namespace rowprobes {

inline bool shown(ZTNode* node) { return node && node->isVisible(); }

// The menus among the node's children.
inline int menusOf(ZTNode* row) {
    int count = 0;
    for (ZTObject* child : *row->children()) count += dynamic_cast<ZTMenu*>(child) ? 1 : 0;
    return count;
}

// The names of the parts that are shown, in name order.
inline std::vector<std::string> shownNames(const std::map<std::string, ZTNode*>& parts) {
    std::vector<std::string> visible;
    for (const auto& [name, node] : parts) {
        if (shown(node)) visible.push_back(name);
    }
    return visible;
}

// The expected names, put in name order.
inline std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The list the rows stand in: 320 x 300 points from y 90, on the node.
inline Ref<VKScrollView> listOn(ZTNode* node) {
    Ref<VKScrollView> list(VKScrollView::viewWithViewSize(CGSizeMake(320, 300)));
    list->setPosition(CGPointMake(0, 90));
    list->setContentSize(CGSizeMake(320, 300));
    list->setContentOffset(CGPointZero);
    node->addChild(list.get());
    return list;
}

}  // namespace rowprobes
