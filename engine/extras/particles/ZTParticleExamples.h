/*
 * Declares a dozen effects of the same shape, which differ in their capacity constant and in the
 * out-of-line initialiser that sets their look. Creation runs from init, or directly from a
 * caller's count, into initWithTotalParticles; after that the inherited update emits, ages and
 * moves the particles. The classes add no data members of their own, so an effect's state is that
 * of its base system.
 */
#pragma once
// The twelve ready-made particle effects. Each is a quad particle system in
// gravity mode that sets every emitter value in its initialiser; init uses
// the effect's own capacity, initWithTotalParticles any other. Positions come
// from the director's window size at initialisation. The pictures are
// "fire.png" (and "petal.png" for the petals) through the texture cache; an
// effect whose picture is missing keeps no texture and draws untextured
// squares. Values may be changed afterwards like any system's.

#include <cstdint>

#include "engine/extras/particles/ZTParticleSystemQuad.h"

class ZTParticleFireworks : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleFireworks)

public:
    // The base system refuses 0 and anything above kZTParticleMaxParticles (16384), so a new value
    // has to stay in that range. This 1500 is the largest of the twelve.
    static constexpr std::uint32_t kCapacity = 1500;
    // The call is virtual, so a subclass that overrides initWithTotalParticles still starts with
    // 1500. Without this override the base init would ask for 150.
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    // Protected, so outside code can neither delete an effect nor place one on the stack; its
    // lifetime is left to reference counting.
    ~ZTParticleFireworks() override = default;
};

class ZTParticleFire : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleFire)

public:
    static constexpr std::uint32_t kCapacity = 250;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleFire() override = default;
};

class ZTParticleSun : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleSun)

public:
    static constexpr std::uint32_t kCapacity = 350;
    // The initialiser's result is passed on unchanged, so a failure there reaches whoever creates
    // the effect.
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleSun() override = default;
};

class ZTParticleGalaxy : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleGalaxy)

public:
    static constexpr std::uint32_t kCapacity = 200;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleGalaxy() override = default;
};

class ZTParticleFlower : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleFlower)

public:
    static constexpr std::uint32_t kCapacity = 250;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleFlower() override = default;
};

class ZTParticleMeteor : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleMeteor)

public:
    // The same number as the base init's default, but stated here so that the effect does not
    // change size when that default does.
    static constexpr std::uint32_t kCapacity = 150;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleMeteor() override = default;
};

class ZTParticleSpiral : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleSpiral)

public:
    static constexpr std::uint32_t kCapacity = 500;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleSpiral() override = default;
};

class ZTParticleExplosion : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleExplosion)

public:
    // Explosion, Snow and Petal hold 700 separately; changing one leaves the others alone.
    static constexpr std::uint32_t kCapacity = 700;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleExplosion() override = default;
};

class ZTParticleSmoke : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleSmoke)

public:
    static constexpr std::uint32_t kCapacity = 200;
    bool init() override { return initWithTotalParticles(kCapacity); }
    // Here n takes the place of kCapacity, for instance 50 for a thinner effect on a slow device.
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleSmoke() override = default;
};

class ZTParticleSnow : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleSnow)

public:
    static constexpr std::uint32_t kCapacity = 700;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleSnow() override = default;
};

class ZTParticleRain : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticleRain)

public:
    // A ceiling on living particles and not a rate: with 1000 alive, emission waits until one
    // dies.
    static constexpr std::uint32_t kCapacity = 1000;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticleRain() override = default;
};

class ZTParticlePetal : public ZTParticleSystemQuad {
    ZT_CLASS(ZTParticlePetal)

public:
    static constexpr std::uint32_t kCapacity = 700;
    bool init() override { return initWithTotalParticles(kCapacity); }
    bool initWithTotalParticles(std::uint32_t n) override;

protected:
    ~ZTParticlePetal() override = default;
};

