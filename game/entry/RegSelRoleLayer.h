#pragma once
// Role choice: the second screen of character creation. A carousel of the
// three roles of the camp chosen before (KWUC userCamp 2: camp S, anything
// else camp Z) turns by the arrows or by a drag of more than 30 points; a nick
// is typed or drawn from the nick tables; confirming sends "player/tbcreate"
// with the centre role's card (kept in KWUC cacheString) and the nick. A good
// reply stores the new player and its login keys and replaces the scene with
// the camp's opening story. The return button goes back to camp choice.
//
// The figures, plates and field are children of the layer and live as long as
// it; the two carousel lists are the layer's own.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTScene;
class ZTSprite;
class ZTTextInput;

class RegSelRoleLayer : public ZTLayer {
    ZT_CLASS(RegSelRoleLayer)

public:
    // A new scene holding one new role-choice layer (autoreleased).
    static ZTScene* scene();

    // The toast of an empty nick.
    static constexpr const char* kEmptyNickText = "大仙，请先取个响亮的名字才能开始游戏哟～";
    // The alert when the new player cannot be stored on the device.
    static constexpr const char* kStoreFailedText = "创建角色错误，请稍后重试";
    // Seconds from a press until the lists follow the turn, and until the new centre breathes.
    static constexpr float kListsDelay = 0.5f;
    static constexpr float kBreatheDelay = 0.53f;
    // A drag turns once it has gone further than this, in the centre figure's points.
    static constexpr float kDragThreshold = 30;

    bool init() override;
    void makeRole();
    void changeRoleLeft(ZTObject* sender);
    void changeRoleRight(ZTObject* sender);
    // 1 turns left (the right figure comes to the centre), 0 turns right.
    void changeRole(int left);
    void randNickname(ZTObject* sender);
    void enterGame(ZTObject* sender);
    void createFinished(const nlohmann::json& payload);
    void returnLayer(ZTObject* sender);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

    // What the screen shows, for its tests.
    ZTTextInput* nickInput() const { return nickInput_; }
    ZTSprite* regSelRoleName() const { return regSelRoleName_; }
    ZTSprite* regSelRoleJob() const { return regSelRoleJob_; }
    // Records in carousel order: left, centre, right.
    const std::vector<nlohmann::json>& regSelRoleDictItem() const { return regSelRoleDictItem_; }
    // Figures in carousel order: left, centre, right, then the centre highlight.
    const std::vector<Ref<ZTSprite>>& regSelRoleItem() const { return regSelRoleItem_; }
    bool touchRole() const { return touchRole_; }

    // The three role records of a camp in start order (left, centre, right).
    static std::vector<nlohmann::json> roleRecords(int camp);

protected:
    ~RegSelRoleLayer() override = default;

private:
    ZTTextInput* nickInput_ = nullptr;
    ZTSprite* regSelRoleName_ = nullptr;
    ZTSprite* regSelRoleJob_ = nullptr;
    nlohmann::json regSelRoleLeftDict_;
    nlohmann::json regSelRoleCenterDict_;
    nlohmann::json regSelRoleRightDict_;
    std::vector<nlohmann::json> regSelRoleDictItem_;
    std::vector<Ref<ZTSprite>> regSelRoleItem_;
    bool touchRole_ = false;
    CGPoint touchRolePoint_{0, 0};
};
