/*
 * Ready-made particle effects, each one a table of values applied after the base initializer has
 * set up the capacity. setUp fills in motion first, then place, life, size and colour, and ends
 * with the texture and blending. Positions and emission rates are worked out once, from the window
 * size and capacity at that moment, and do not follow later changes. If the base initializer
 * fails, the effect answers false and its table is not applied.
 */
#include "engine/extras/particles/ZTParticleExamples.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

// One effect's values; positions as fractions of the window plus points.
struct Effect {
    // The tables below fill these fields by position. Moving or inserting a float shifts the
    // values after it, often without a compile error, so the tables have to change together with
    // the struct.
    float duration;
    float life, lifeVar;
    float angle, angleVar;
    float speed, speedVar;
    CGPoint gravity;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float xOfWidth, x, yOfHeight, y;  // node position: (w × xOfWidth + x, h × yOfHeight + y)
    // When false, the position variance left by the base initializer stays; the posVar fields are
    // then not read.
    bool setsPosVar;
    float posVarXOfWidth, posVarX, posVarY;
    float startSize, startSizeVar;
    ztColor4F startColor, startColorVar, endColor, endColorVar;
    float rate;  // 0: capacity / life
    const char* image;
    bool additive;
    bool additiveFirst;  // before the texture, and never again
};

// Used below only as a variance, where it means that the colour does not vary.
constexpr ztColor4F kClear{0, 0, 0, 0};
constexpr ztColor4F kGrey{0.5f, 0.5f, 0.5f, 1};

bool setUp(ZTParticleSystemQuad* s, const Effect& e) {
    // With additiveFirst the blending is set before the texture and the call at the end is
    // skipped, so the additive field is not read.
    if (e.additiveFirst) s->setBlendAdditive(true);
    s->setDuration(e.duration);
    s->setEmitterMode(kZTParticleModeGravity);
    s->setGravity(e.gravity);
    s->setSpeed(e.speed);
    s->setSpeedVar(e.speedVar);
    s->setRadialAccel(e.radialAccel);
    s->setRadialAccelVar(e.radialAccelVar);
    s->setTangentialAccel(e.tangentialAccel);
    s->setTangentialAccelVar(e.tangentialAccelVar);
    s->setAngle(e.angle);
    s->setAngleVar(e.angleVar);

    const CGSize win = ZTDirector::sharedDirector()->winSize();
    // In a 480 × 320 window the fire's 0.5, 0, 0, 60 gives (240, 60): centred, and 60 points above
    // the bottom edge whatever the window's height.
    s->setPosition(CGPoint{win.width * e.xOfWidth + e.x, win.height * e.yOfHeight + e.y});
    if (e.setsPosVar) s->setPosVar(CGPoint{win.width * e.posVarXOfWidth + e.posVarX, e.posVarY});

    s->setLife(e.life);
    s->setLifeVar(e.lifeVar);
    s->setStartSize(e.startSize);
    s->setStartSizeVar(e.startSizeVar);
    s->setEndSize(kZTParticleStartSizeEqualToEndSize);
    // Life has to be set by now, and must not be zero when the table gives no rate. A capacity of
    // 300 with a life of 3 gives 100, which emits the full capacity over one average life.
    s->setEmissionRate(e.rate != 0 ? e.rate : float(s->totalParticles()) / s->life());
    s->setStartColor(e.startColor);
    s->setStartColorVar(e.startColorVar);
    s->setEndColor(e.endColor);
    s->setEndColorVar(e.endColorVar);

    s->setTexture(ZTTextureCache::sharedTextureCache()->addImage(e.image));
    if (!e.additiveFirst) s->setBlendAdditive(e.additive);
    return true;
}

}  // namespace

bool ZTParticleFireworks::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // Shot upwards at 180 against a gravity of -90, an average particle climbs for 180 / 90 = 2 of
    // its 3.5 seconds, then falls.
    return setUp(this, {-1, 3.5f, 1, 90, 20, 180, 50, {0, -90}, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0, false, 0, 0, 0, 8, 2,
                        kGrey, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, 0,
                        "fire.png", false, false});
}

bool ZTParticleFire::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    return setUp(this, {-1, 3, 0.25f, 90, 10, 60, 20, {0, 0}, 0, 0, 0, 0, 0.5f, 0, 0, 60, true, 0, 40, 20, 54, 10,
                        {0.76f, 0.25f, 0.12f, 1}, kClear, {0, 0, 0, 1}, kClear, 0, "fire.png", true, false});
}

bool ZTParticleSun::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // The only table with additiveFirst set.
    return setUp(this, {-1, 1, 0.5f, 90, 360, 20, 5, {0, 0}, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0, true, 0, 0, 0, 30, 10,
                        {0.76f, 0.25f, 0.12f, 1}, kClear, {0, 0, 0, 1}, kClear, 0, "fire.png", true, true});
}

bool ZTParticleGalaxy::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // The negative radial acceleration pulls particles back to the centre while an equally strong
    // tangential one turns them, which makes them swirl.
    return setUp(this, {-1, 4, 1, 90, 360, 60, 10, {0, 0}, -80, 0, 80, 0, 0.5f, 0, 0.5f, 0, true, 0, 0, 0, 37, 10,
                        {0.12f, 0.25f, 0.76f, 1}, kClear, {0, 0, 0, 1}, kClear, 0, "fire.png", true, false});
}

bool ZTParticleFlower::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    return setUp(this, {-1, 4, 1, 90, 360, 80, 10, {0, 0}, -60, 0, 15, 0, 0.5f, 0, 0.5f, 0, true, 0, 0, 0, 30, 10,
                        kGrey, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, kClear, 0, "fire.png", true, false});
}

bool ZTParticleMeteor::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // Gravity, not the launch, shapes this one: after one second it has added 200 to the left and
    // 200 upwards, against a starting speed of about 15.
    return setUp(this, {-1, 2, 1, 90, 360, 15, 5, {-200, 200}, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0, true, 0, 0, 0, 60, 10,
                        {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, kClear, 0, "fire.png", true, false});
}

bool ZTParticleSpiral::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // Life, angle, speed, accelerations and position have no variance, so the particles follow one
    // another along the same curved path; only their colours differ.
    return setUp(this, {-1, 12, 0, 90, 0, 150, 0, {0, 0}, -380, 0, 45, 0, 0.5f, 0, 0.5f, 0, true, 0, 0, 0, 20, 0,
                        kGrey, {0.5f, 0.5f, 0.5f, 0}, kGrey, {0.5f, 0.5f, 0.5f, 0}, 0, "fire.png", false, false});
}

bool ZTParticleExplosion::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    return setUp(this, {0.1f, 5, 2, 90, 360, 70, 40, {0, 0}, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0, true, 0, 0, 0, 15, 10,
                        {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, 0,
                        "fire.png", false, false});
}

bool ZTParticleSmoke::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // Emitted from the bottom edge, with a position variance of 20 points sideways and none in
    // height.
    return setUp(this, {-1, 4, 1, 90, 5, 25, 10, {0, 0}, 0, 0, 0, 0, 0.5f, 0, 0, 0, true, 0, 20, 0, 60, 10,
                        {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, kClear, 0, "fire.png", false,
                        false});
}

bool ZTParticleSnow::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // The emitter sits 10 points above the top edge, so flakes appear out of sight, and its
    // variance is half the window's width. The fixed rate ignores the capacity: 10 a second with a
    // life of 45 means about 450 alive at once, if the capacity allows it.
    return setUp(this, {-1, 45, 15, -90, 5, 5, 1, {0, -1}, 0, 1, 0, 1, 0.5f, 0, 1, 10, true, 0.5f, 0, 0, 10, 5,
                        {1, 1, 1, 1}, kClear, {1, 1, 1, 0}, kClear, 10, "fire.png", false, false});
}

bool ZTParticleRain::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // Also a fixed rate: 20 a second with a life of 4.5 means about 90 drops at once. The sideways
    // gravity of 10 makes them drift to the right as they fall.
    return setUp(this, {-1, 4.5f, 0, -90, 5, 130, 30, {10, -10}, 0, 1, 0, 1, 0.5f, 0, 1, 0, true, 0.5f, 0, 0, 4, 2,
                        {0.7f, 0.8f, 1, 1}, kClear, {0.7f, 0.8f, 1, 0.5f}, kClear, 20, "fire.png", false, false});
}

bool ZTParticlePetal::initWithTotalParticles(std::uint32_t n) {
    if (!ZTParticleSystemQuad::initWithTotalParticles(n)) return false;
    // The same values as ZTParticleSnow except for the image. The two tables are separate, so a
    // change to one does not reach the other.
    return setUp(this, {-1, 45, 15, -90, 5, 5, 1, {0, -1}, 0, 1, 0, 1, 0.5f, 0, 1, 10, true, 0.5f, 0, 0, 10, 5,
                        {1, 1, 1, 1}, kClear, {1, 1, 1, 0}, kClear, 10, "petal.png", false, false});
}
