#pragma once
// SuitList: one row of a list of item sets (suits). A set is a group of
// collectable items; the row shows the set's name, the icons and names of its
// items and one or two lines about the set. The bag's items page builds rows
// of kind kBag (with the player's counts and the number of complete sets
// held), the help page of items rows of kind kHelp (what the set is for and
// where its items come from).
//
// The row is for display only: it takes no touch, its icons are out of touch
// handling, and it sends its page nothing. Nothing in it changes after it is
// built.
//
// Positions are in points from the row's origin, the centre of its plate. The
// row's content size is its frame's size.
//
// The scroll view and the page are held weakly: the page owns both and the
// rows live inside its scroll view.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTNode.h"

class ZTSprite;

class SuitList : public ZTNode {
    ZT_CLASS(SuitList)

public:
    // Row kinds.
    static constexpr int kBag = 0;   // counts and complete sets
    static constexpr int kHelp = 1;  // use and source

    // The x of item k's slot: five slots from left to right; the sixth item
    // on starts again at the first.
    static float slotX(int k);
    // The count on an item's badge: the count as the record has it, "N" above 9.
    static std::string badgeTextOf(const nlohmann::json& item);

    // A new row, autoreleased: the set record and the kind.
    static SuitList* itemWithDict(const nlohmann::json& record, int type);
    virtual bool initWithDict(const nlohmann::json& record, int type);

    // Plain stores, held weakly.
    void setParentLayer(ZTNode* layer) { parentLayer_ = layer; }
    void setParentCommander(ZTLayer* commander);
    ZTNode* parentLayer() const { return parentLayer_.get(); }

    const nlohmann::json& itemDict() const { return itemDict_; }
    int funType() const { return funType_; }

    // Children of the row: live as long as the row.
    ZTSprite* backGround() const { return backGround_; }
    ZTSprite* maskGround() const { return maskGround_; }

protected:
    ~SuitList() override = default;

private:
    void addItem(const nlohmann::json& item, int k);

    ZTWeak<ZTNode> parentLayer_;
    ZTWeak<ZTLayer> parentCommander_;
    ZTSprite* backGround_ = nullptr;
    ZTSprite* maskGround_ = nullptr;
    int funType_ = kBag;
    nlohmann::json itemDict_;
};
