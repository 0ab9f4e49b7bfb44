// Older operation names of the rendering layer: each only forwards to the current one.

#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/effects/ZTTiledGridActions.h"

// ---- ZTAnimate ---------------------------------------------------------------------------

namespace {
// A copy of the animation with the flag, so the one given stays as it is.
ZTAnimation* animationRestoring(ZTAnimation* animation, bool restoreOriginalFrame) {
    // Null comes back as null, so a caller must test the result before touching it, as
    // initWithDuration does; initWithAnimation passes it straight on.
    if (!animation) return nullptr;
    // Setting the flag on the argument itself would change it for all other users of the same
    // animation object. With the copy, one animation can serve two actions, one restoring the
    // original frame and one not.
    ZTAnimation* copy = animation->copy();
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    return copy;
}
}  // namespace

// Makes no copy itself: the two arguments select the two-argument initWithAnimation below, and the
// copying happens there.
ZTAnimate* ZTAnimate::actionWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame) {
    return ztCreate<ZTAnimate>(ZT_INIT(initWithAnimation, animation, restoreOriginalFrame));
}

// The inner call has a single argument, so it resolves to the current one-argument initializer and
// does not come back here. The flag travels inside the copied animation and is no longer passed as
// a parameter.
bool ZTAnimate::initWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame) {
    return initWithAnimation(animationRestoring(animation, restoreOriginalFrame));
}

// The argument count and order match initWithDuration below, which does the work: it spreads the
// duration over the frames and sets the flag.
ZTAnimate* ZTAnimate::actionWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame) {
    return ztCreate<ZTAnimate>(ZT_INIT(initWithDuration, duration, animation, restoreOriginalFrame));
}

// Here duration is for the whole run of frames, while the animation stores a delay per unit. The
// method converts one into the other by dividing by the number of frames: 2 seconds over 8 frames
// set a delay of 0.25. Whatever delay the given animation had is replaced, but in the copy alone.
bool ZTAnimate::initWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame) {
    // One copy takes both changes, the flag and the new delay. It has to be made before
    // setDelayPerUnit runs, or the caller's animation would be retimed.
    ZTAnimation* copy = animationRestoring(animation, restoreOriginalFrame);
    // The null test guards the calls on the copy, and the empty test guards the division: with no
    // frames the divisor would be zero and the delay not a finite number. In that case the copied
    // delay stays and duration has no effect.
    if (copy && !copy->frames().empty())
        copy->setDelayPerUnit(duration / static_cast<float>(copy->frames().size()));
    // Reached with null as well when no animation was given, so the answer for that case is the
    // one-argument initializer's.
    return initWithAnimation(copy);
}

// ---- ZTAnimation ---------------------------------------------------------------------------

ZTAnimation* ZTAnimation::animationWithFrames(const std::vector<ZTSpriteFrame*>& frames) {
    // No delay is supplied here; the one-argument animationWithSpriteFrames decides it.
    return animationWithSpriteFrames(frames);
}

// Unlike the duration of the ZTAnimate forms above, delay is handed on as given and is not divided
// by the number of frames.
ZTAnimation* ZTAnimation::animationWithFrames(const std::vector<ZTSpriteFrame*>& frames, float delay) {
    return animationWithSpriteFrames(frames, delay);
}

// ---- ZTLabelTTF ----------------------------------------------------------------------------

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                        const std::string& fontName, float fontSize) {
    // Old and current forms share one name and differ in argument order: the old one has
    // dimensions second, the current one fontName. The types pick the overload, so this order must
    // be kept; passing the arguments in the old order would select this very function again and
    // recurse without end.
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment);
}

// The line break mode moves from the middle to the very end, behind dimensions and alignment; the
// font name and size move up to follow the string.
ZTLabelTTF* ZTLabelTTF::labelWithStringLineBreak(const std::string& string, CGSize dimensions,
                                                 ztHAlignment hAlignment, ztLineBreakMode lineBreakMode,
                                                 const std::string& fontName, float fontSize) {
    return labelWithStringLineBreak(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
}

// Told apart from the first labelWithString above by the vertical alignment in fourth place, where
// that one has the font name.
ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                        ztVAlignment vAlignment, const std::string& fontName, float fontSize) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                        ztVAlignment vAlignment, ztLineBreakMode lineBreakMode,
                                        const std::string& fontName, float fontSize) {
    // The alignments and the line break mode keep their order among themselves; the block they
    // form with dimensions moves behind the font as a whole.
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}

bool ZTLabelTTF::initWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                const std::string& fontName, float fontSize) {
    // The same reordering as in the factory, again between overloads of one name: fontName as the
    // second argument is what leads to the current initializer.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment);
}

bool ZTLabelTTF::initWithStringLineBreak(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                         ztLineBreakMode lineBreakMode, const std::string& fontName,
                                         float fontSize) {
    // The factory of this name forwards to the current factory and does not pass through here, so
    // a change to this body would leave labelWithStringLineBreak as it is.
    return initWithStringLineBreak(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
}

// ---- ZTMenuItemAtlasFont -------------------------------------------------------------------

ZTMenuItemAtlasFont* ZTMenuItemAtlasFont::itemFromString(const std::string& string, const std::string& charMapFile,
                                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                                         std::uint32_t startCharMap) {
    // Argument order is the same in both namings, so nothing is rearranged; the call carries
    // neither a target nor a block.
    return itemWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
}

ZTMenuItemAtlasFont* ZTMenuItemAtlasFont::itemFromString(const std::string& string, const std::string& charMapFile,
                                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                                         std::uint32_t startCharMap, ZTObject* target,
                                                         const ZTMenuSelector& selector) {
    // The target and selector go on as a pair. The matching initializer below instead joins them
    // into one callback argument first.
    return itemWithString(string, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
}

ZTMenuItemAtlasFont* ZTMenuItemAtlasFont::itemFromString(const std::string& string, const std::string& charMapFile,
                                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                                         std::uint32_t startCharMap, ZTMenuItemBlock block) {
    // The block was taken by value and is not needed afterwards, so it is moved on; nothing may
    // read it after this call.
    return itemWithString(string, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
}

// ztMenuTargetBlock turns the target and selector into one argument, which gives this call the
// same shape as the block form below.
bool ZTMenuItemAtlasFont::initFromString(const std::string& string, const std::string& charMapFile,
                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                         std::uint32_t startCharMap, ZTObject* target,
                                         const ZTMenuSelector& selector) {
    return initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap,
                          ztMenuTargetBlock(target, selector));
}

bool ZTMenuItemAtlasFont::initFromString(const std::string& string, const std::string& charMapFile,
                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                         std::uint32_t startCharMap, ZTMenuItemBlock block) {
    // The callback takes the sixth place here, just where the target form above puts the result of
    // ztMenuTargetBlock.
    return initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
}

// ---- ZTMenuItemFont ------------------------------------------------------------------------

ZTMenuItemFont* ZTMenuItemFont::itemFromString(const std::string& string) { return itemWithString(string); }

// Keeps the pair unconverted for itemWithString, whereas initFromString with a target wraps it
// with ztMenuTargetBlock.
ZTMenuItemFont* ZTMenuItemFont::itemFromString(const std::string& string, ZTObject* target,
                                               const ZTMenuSelector& selector) {
    return itemWithString(string, target, selector);
}

ZTMenuItemFont* ZTMenuItemFont::itemFromString(const std::string& string, ZTMenuItemBlock block) {
    return itemWithString(string, std::move(block));
}

bool ZTMenuItemFont::initFromString(const std::string& string, ZTObject* target, const ZTMenuSelector& selector) {
    // Joining the pair here leaves a two-argument call, as in the block form below.
    return initWithString(string, ztMenuTargetBlock(target, selector));
}

bool ZTMenuItemFont::initFromString(const std::string& string, ZTMenuItemBlock block) {
    return initWithString(string, std::move(block));
}

// ---- ZTMenuItemSprite ----------------------------------------------------------------------

ZTMenuItemSprite* ZTMenuItemSprite::itemFromNormalSprite(ZTNode* normal, ZTNode* selected) {
    return itemWithNormalSprite(normal, selected);
}

// Has no disabled node: the third argument is the target. To give a disabled node as well, callers
// use the five-argument form below.
ZTMenuItemSprite* ZTMenuItemSprite::itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTObject* target,
                                                         const ZTMenuSelector& selector) {
    return itemWithNormalSprite(normal, selected, target, selector);
}

ZTMenuItemSprite* ZTMenuItemSprite::itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                         ZTObject* target, const ZTMenuSelector& selector) {
    return itemWithNormalSprite(normal, selected, disabled, target, selector);
}

// The third argument is the callback, so this form also goes without a disabled node.
ZTMenuItemSprite* ZTMenuItemSprite::itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTMenuItemBlock block) {
    return itemWithNormalSprite(normal, selected, std::move(block));
}

// Shares its argument count with the target form that has no disabled node; the last argument, a
// block or a selector, tells the two apart.
ZTMenuItemSprite* ZTMenuItemSprite::itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                         ZTMenuItemBlock block) {
    return itemWithNormalSprite(normal, selected, disabled, std::move(block));
}

bool ZTMenuItemSprite::initFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled, ZTObject* target,
                                            const ZTMenuSelector& selector) {
    // The target and selector are passed on as they are, with no ztMenuTargetBlock call, unlike
    // the initializers of the font items above and of the image item below.
    return initWithNormalSprite(normal, selected, disabled, target, selector);
}

bool ZTMenuItemSprite::initFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                            ZTMenuItemBlock block) {
    return initWithNormalSprite(normal, selected, disabled, std::move(block));
}

// ---- ZTMenuItemImage -----------------------------------------------------------------------

ZTMenuItemImage* ZTMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected) {
    return itemWithNormalImage(normal, selected);
}

// The three parameters after the first are the selected image, the target and the selector; the
// disabled image is left out and no empty name is put in its place.
ZTMenuItemImage* ZTMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      ZTObject* target, const ZTMenuSelector& selector) {
    return itemWithNormalImage(normal, selected, target, selector);
}

ZTMenuItemImage* ZTMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, ZTObject* target,
                                                      const ZTMenuSelector& selector) {
    return itemWithNormalImage(normal, selected, disabled, target, selector);
}

// Neither a disabled image nor a target is passed; the block is the whole callback.
ZTMenuItemImage* ZTMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      ZTMenuItemBlock block) {
    return itemWithNormalImage(normal, selected, std::move(block));
}

ZTMenuItemImage* ZTMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, ZTMenuItemBlock block) {
    return itemWithNormalImage(normal, selected, disabled, std::move(block));
}

bool ZTMenuItemImage::initFromNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, ZTObject* target,
                                          const ZTMenuSelector& selector) {
    // The pair becomes one callback argument before the call, so this form and the block form
    // below hand over four arguments in the same order.
    return initWithNormalImage(normal, selected, disabled, ztMenuTargetBlock(target, selector));
}

bool ZTMenuItemImage::initFromNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, ZTMenuItemBlock block) {
    return initWithNormalImage(normal, selected, disabled, std::move(block));
}

// ---- ZTSprite ------------------------------------------------------------------------------

ZTSprite* ZTSprite::spriteWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect) {
    // The null check on the batch node and the choice of texture are left to initWithBatchNode.
    return ztCreate<ZTSprite>(ZT_INIT(initWithBatchNode, batchNode, rect));
}

// Takes the texture from the batch node, so that the sprite and its batch start with the same one;
// rect is passed along with that texture. No child is added here, this method just sets the batch
// node.
bool ZTSprite::initWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect) {
    // A null batch node is not refused here: it becomes a null texture, and initWithTexture
    // decides the outcome. When that fails, the method ends before setBatchNode.
    if (!initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
    // Comes after the texture initialization has succeeded, and so also runs with null if
    // initWithTexture accepted a null texture.
    setBatchNode(batchNode);
    return true;
}

// ---- ZTTexture2D ---------------------------------------------------------------------------

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 const std::string& fontName, float fontSize) {
    // The old form has no vertical alignment parameter, so the top is filled in: text shorter than
    // the box starts at its upper edge. The font arguments move in front of dimensions, which also
    // selects the other overload.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop);
}

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 ztLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
    // Vertical alignment is again fixed to the top, and it must stand before lineBreakMode, which
    // comes last in the current order.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop,
                          lineBreakMode);
}

// ---- Grid effects: the grid size and duration came last ----------------------------------

ZTWaves3D* ZTWaves3D::actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude); }
// Duration and grid size move to the front, the effect's own arguments keep their order behind
// them: 5 waves, amplitude 40, a 15 by 10 grid and 2 seconds become (2, 15 by 10, 5, 40). The
// factory above does not come through here; it calls the current factory directly, so the two
// forwards must be kept in step.
bool ZTWaves3D::initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude); }

ZTLiquid* ZTLiquid::actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude); }
bool ZTLiquid::initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude); }

ZTWavesTiles3D* ZTWavesTiles3D::actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude); }
bool ZTWavesTiles3D::initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude); }

ZTLens3D* ZTLens3D::actionWithPosition(CGPoint position, float radius, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, position, radius); }
// Position and radius stay together behind the grid size, which now precedes the position.
bool ZTLens3D::initWithPosition(CGPoint position, float radius, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, position, radius); }

ZTRipple3D* ZTRipple3D::actionWithPosition(CGPoint position, float radius, std::int32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, position, radius, waves, amplitude); }
// The wave count is signed here, unlike the unsigned one of ZTWaves3D and ZTLiquid, and is passed
// on without a range check.
bool ZTRipple3D::initWithPosition(CGPoint position, float radius, std::int32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, position, radius, waves, amplitude); }

ZTShaky3D* ZTShaky3D::actionWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, range, shakeZ); }
// The range is signed and goes on unchecked, a negative one included.
bool ZTShaky3D::initWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, range, shakeZ); }

ZTShakyTiles3D* ZTShakyTiles3D::actionWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, range, shakeZ); }
bool ZTShakyTiles3D::initWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, range, shakeZ); }

ZTShatteredTiles3D* ZTShatteredTiles3D::actionWithRange(std::int32_t range, bool shatterZ, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, range, shatterZ); }
// The flag is shatterZ here, in the place where the shaky effects above have shakeZ.
bool ZTShatteredTiles3D::initWithRange(std::int32_t range, bool shatterZ, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, range, shatterZ); }

ZTWaves* ZTWaves::actionWithWaves(std::uint32_t waves, float amplitude, bool horizontal, bool vertical, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical); }
// Two flags of the same type stand side by side, so exchanging them would still compile and would
// swap the directions; horizontal comes first in both forms.
bool ZTWaves::initWithWaves(std::uint32_t waves, float amplitude, bool horizontal, bool vertical, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical); }

ZTTwirl* ZTTwirl::actionWithPosition(CGPoint position, std::uint32_t twirls, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, position, twirls, amplitude); }
// The twirl count stands between position and amplitude in both orders. It and the amplitude are
// both numbers, so the compiler would convert them silently if they were exchanged.
bool ZTTwirl::initWithPosition(CGPoint position, std::uint32_t twirls, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, position, twirls, amplitude); }

ZTShuffleTiles* ZTShuffleTiles::actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, seed); }
// The seed is handed on unchanged, zero included, and becomes the last argument.
bool ZTShuffleTiles::initWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, seed); }

ZTTurnOffTiles* ZTTurnOffTiles::actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, seed); }
bool ZTTurnOffTiles::initWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, seed); }

ZTJumpTiles3D* ZTJumpTiles3D::actionWithJumps(std::uint32_t jumps, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, jumps, amplitude); }
// The jump count is unsigned and precedes the amplitude in both forms, as the wave count does in
// ZTWaves3D.
bool ZTJumpTiles3D::initWithJumps(std::uint32_t jumps, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, jumps, amplitude); }

// There is no grid size argument, just two numbers whose order is reversed. Both convert to each
// other implicitly, so a missed swap would compile: 3 rows in 2 seconds must arrive as (2, 3), or
// it would run as 2 rows in 3 seconds.
ZTSplitRows* ZTSplitRows::actionWithRows(std::uint32_t rows, float duration) { return actionWithDuration(duration, rows); }
bool ZTSplitRows::initWithRows(std::uint32_t rows, float duration) { return initWithDuration(duration, rows); }

ZTSplitCols* ZTSplitCols::actionWithCols(std::uint32_t cols, float duration) { return actionWithDuration(duration, cols); }
// The same reversal as for rows, with the same risk: duration has to come first, the column count
// second.
bool ZTSplitCols::initWithCols(std::uint32_t cols, float duration) { return initWithDuration(duration, cols); }
