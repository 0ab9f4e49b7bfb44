#pragma once
// What a per-frame update target implements: the scheduler calls update(dt)
// once per frame for every target scheduled with scheduleUpdateForTarget.
// Nodes and the action manager are such targets.

class ZTUpdateProtocol {
public:
    virtual void update(float dt) = 0;

protected:
    ~ZTUpdateProtocol() = default;
};
