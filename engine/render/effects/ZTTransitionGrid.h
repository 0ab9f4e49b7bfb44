#pragma once
// Transitions that deform the scenes with grid effects: tiles switching off,
// the picture splitting into columns or rows, tiles shrinking away in a sweep,
// and a page curling away (or back). Each ends its effect with a ZTStopGrid,
// so the scene that carried the grid is drawn plainly afterwards.

#include "engine/core/transitions/ZTTransition.h"

// The outgoing scene's tiles switch off in a fixed random order (seed 0, so
// the same order every run), uncovering the incoming scene beneath.
class ZTTransitionTurnOffTiles : public ZTTransitionScene, public ZTTransitionEaseScene {
    ZT_CLASS(ZTTransitionTurnOffTiles)

public:
    static ZTTransitionTurnOffTiles* transitionWithDuration(float duration, ZTScene* scene);
    // The outgoing scene is drawn on top.
    void sceneOrder() override;
    void onEnter() override;
    // The action itself.
    ZTActionInterval* easeActionWithAction(ZTActionInterval* action) override;

protected:
    ~ZTTransitionTurnOffTiles() override = default;
};

// The picture of both scenes splits into three columns that slide out; at
// half time the scenes swap and the columns slide back in (eased in and out).
// The grid is on the transition itself.
class ZTTransitionSplitCols : public ZTTransitionScene, public ZTTransitionEaseScene {
    ZT_CLASS(ZTTransitionSplitCols)

public:
    static ZTTransitionSplitCols* transitionWithDuration(float duration, ZTScene* scene);
    void onEnter() override;
    // The split of half the duration.
    virtual ZTActionInterval* action();
    // ZTEaseInOut rate 3.
    ZTActionInterval* easeActionWithAction(ZTActionInterval* action) override;

protected:
    ~ZTTransitionSplitCols() override = default;
};

// The same with three rows.
class ZTTransitionSplitRows : public ZTTransitionSplitCols {
    ZT_CLASS(ZTTransitionSplitRows)

public:
    static ZTTransitionSplitRows* transitionWithDuration(float duration, ZTScene* scene);
    ZTActionInterval* action() override;

protected:
    ~ZTTransitionSplitRows() override = default;
};

// The outgoing scene's tiles shrink away in a sweep towards the top right
// (the subclasses: bottom left, up, down), over the incoming scene.
class ZTTransitionFadeTR : public ZTTransitionScene, public ZTTransitionEaseScene {
    ZT_CLASS(ZTTransitionFadeTR)

public:
    static ZTTransitionFadeTR* transitionWithDuration(float duration, ZTScene* scene);
    void sceneOrder() override;
    void onEnter() override;
    // The tile effect for the grid.
    virtual ZTActionInterval* actionWithSize(CGSize gridSize);
    ZTActionInterval* easeActionWithAction(ZTActionInterval* action) override;

protected:
    ~ZTTransitionFadeTR() override = default;
};

class ZTTransitionFadeBL : public ZTTransitionFadeTR {
    ZT_CLASS(ZTTransitionFadeBL)

public:
    static ZTTransitionFadeBL* transitionWithDuration(float duration, ZTScene* scene);
    ZTActionInterval* actionWithSize(CGSize gridSize) override;

protected:
    ~ZTTransitionFadeBL() override = default;
};

class ZTTransitionFadeUp : public ZTTransitionFadeTR {
    ZT_CLASS(ZTTransitionFadeUp)

public:
    static ZTTransitionFadeUp* transitionWithDuration(float duration, ZTScene* scene);
    ZTActionInterval* actionWithSize(CGSize gridSize) override;

protected:
    ~ZTTransitionFadeUp() override = default;
};

class ZTTransitionFadeDown : public ZTTransitionFadeTR {
    ZT_CLASS(ZTTransitionFadeDown)

public:
    static ZTTransitionFadeDown* transitionWithDuration(float duration, ZTScene* scene);
    ZTActionInterval* actionWithSize(CGSize gridSize) override;

protected:
    ~ZTTransitionFadeDown() override = default;
};

// The outgoing scene curls away like a page over the incoming one; backwards,
// the incoming scene curls in over the outgoing one (the same effect played
// in reverse). Grid 16 x 12 in landscape, 12 x 16 in portrait.
class ZTTransitionPageTurn : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionPageTurn)

public:
    static ZTTransitionPageTurn* transitionWithDuration(float duration, ZTScene* scene, bool backwards);
    // The direction first: the base's init calls sceneOrder, which reads it.
    virtual bool initWithDuration(float t, ZTScene* s, bool backwards);
    using ZTTransitionScene::initWithDuration;

    // The incoming scene on top when turning backwards.
    void sceneOrder() override;
    void onEnter() override;
    // The page turn, reversed when backwards.
    virtual ZTActionInterval* actionWithSize(CGSize gridSize);

    bool isBackwards() const { return back_; }

protected:
    ~ZTTransitionPageTurn() override = default;

    bool back_ = false;
};
