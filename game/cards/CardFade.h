#pragma once
// How a card view fades away: a view passes no opacity on by itself, so each
// of its pictures (every child that takes a colour) fades out at once, side
// by side. Used where a card leaves with a fade (soul calling, rebirth).
// Main thread only.

class ZTFiniteTimeAction;
class ZTNode;

namespace cardfade {

// An action to run on the card: its pictures fade out together over the
// duration; a card without pictures only waits as long. Autoreleased.
ZTFiniteTimeAction* fadeOut(ZTNode* card, float duration);

}  // namespace cardfade
