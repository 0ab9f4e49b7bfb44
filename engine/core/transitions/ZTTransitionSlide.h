#pragma once
// Transitions that bring the incoming scene in from a window edge.
//
// Move-in: the incoming scene starts one window width (height) off screen and
// moves to (0, 0) over the outgoing scene, which stays where it is.
// Slide-in: both scenes move together by the window size less half a point,
// the incoming scene pushing the outgoing one out.
// Both ease their move with ZTEaseOut, rate 2 (easeActionWithAction).
//
// w and h are the director's winSize (points) at the transition's enter.

#include "engine/core/transitions/ZTTransition.h"

// Enters from the left: the incoming scene starts at (-w, 0).
class ZTTransitionMoveInL : public ZTTransitionScene, public ZTTransitionEaseScene {
    ZT_CLASS(ZTTransitionMoveInL)

public:
    static ZTTransitionMoveInL* transitionWithDuration(float duration, ZTScene* scene);

    // The base start, initScenes, then the incoming scene runs the eased
    // action followed by finish.
    void onEnter() override;
    // Places the incoming scene before the effect.
    virtual void initScenes();
    // ZTMoveTo (duration, (0, 0)), autoreleased.
    virtual ZTActionInterval* action();
    // ZTEaseOut rate 2.0 of the action.
    ZTActionInterval* easeActionWithAction(ZTActionInterval* action) override;

protected:
    ~ZTTransitionMoveInL() override = default;
};

// Enters from the right: starts at (w, 0).
class ZTTransitionMoveInR : public ZTTransitionMoveInL {
    ZT_CLASS(ZTTransitionMoveInR)

public:
    static ZTTransitionMoveInR* transitionWithDuration(float duration, ZTScene* scene);
    void initScenes() override;

protected:
    ~ZTTransitionMoveInR() override = default;
};

// Enters from the top: starts at (0, h).
class ZTTransitionMoveInT : public ZTTransitionMoveInL {
    ZT_CLASS(ZTTransitionMoveInT)

public:
    static ZTTransitionMoveInT* transitionWithDuration(float duration, ZTScene* scene);
    void initScenes() override;

protected:
    ~ZTTransitionMoveInT() override = default;
};

// Enters from the bottom: starts at (0, -h).
class ZTTransitionMoveInB : public ZTTransitionMoveInL {
    ZT_CLASS(ZTTransitionMoveInB)

public:
    static ZTTransitionMoveInB* transitionWithDuration(float duration, ZTScene* scene);
    void initScenes() override;

protected:
    ~ZTTransitionMoveInB() override = default;
};

// Slides in from the left: the incoming scene starts at (-(w - 0.5), 0) and
// both scenes move by (w - 0.5, 0). The outgoing scene is drawn on top.
class ZTTransitionSlideInL : public ZTTransitionScene, public ZTTransitionEaseScene {
    ZT_CLASS(ZTTransitionSlideInL)

public:
    static ZTTransitionSlideInL* transitionWithDuration(float duration, ZTScene* scene);

    // The outgoing scene on top.
    void sceneOrder() override;
    // The base start, initScenes; two actions are made and eased: the incoming
    // scene runs one, the outgoing scene the other followed by finish.
    void onEnter() override;
    virtual void initScenes();
    // ZTMoveBy (duration) by the slide's distance, autoreleased.
    virtual ZTActionInterval* action();
    // ZTEaseOut rate 2.0 of the action.
    ZTActionInterval* easeActionWithAction(ZTActionInterval* action) override;

protected:
    ~ZTTransitionSlideInL() override = default;
};

// From the right: starts at (w - 0.5, 0), moves by (-(w - 0.5), 0); incoming on top.
class ZTTransitionSlideInR : public ZTTransitionSlideInL {
    ZT_CLASS(ZTTransitionSlideInR)

public:
    static ZTTransitionSlideInR* transitionWithDuration(float duration, ZTScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    ZTActionInterval* action() override;

protected:
    ~ZTTransitionSlideInR() override = default;
};

// From the top: starts at (0, h - 0.5), moves by (0, -(h - 0.5)); outgoing on top.
class ZTTransitionSlideInT : public ZTTransitionSlideInL {
    ZT_CLASS(ZTTransitionSlideInT)

public:
    static ZTTransitionSlideInT* transitionWithDuration(float duration, ZTScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    ZTActionInterval* action() override;

protected:
    ~ZTTransitionSlideInT() override = default;
};

// From the bottom: starts at (0, -(h - 0.5)), moves by (0, h - 0.5); incoming on top.
class ZTTransitionSlideInB : public ZTTransitionSlideInL {
    ZT_CLASS(ZTTransitionSlideInB)

public:
    static ZTTransitionSlideInB* transitionWithDuration(float duration, ZTScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    ZTActionInterval* action() override;

protected:
    ~ZTTransitionSlideInB() override = default;
};
