/*
 * Drives a label whose text changes on scheduled ticks: a number rolling to a target, a countdown
 * or a clock. The three inits share initLabel, and the ticks write through setText, which also
 * redraws the outline to match. A roll starts from the figure parsed back out of the label, and
 * rollTick then derives each new one from the elapsed time. Countdown and clock share totalTime_,
 * as seconds left in one and a timestamp in the other.
 */
#include "game/foundation/ui/RollNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/base/ZTFigures.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "game/foundation/ui/Helper.h"

namespace {

constexpr float kRollInterval = 0.016666668f;

std::string decimalText(int v) { return std::to_string(v); }

}  // namespace

RollNumber* RollNumber::itemWithDict(int value, int fontWidth, const std::string& fontName, int fontSize,
                                     ztColor3B color, bool useStroke, bool hAlign) {
    return ztCreate<RollNumber>(
        ZT_INIT(initWithDict, value, fontWidth, fontName, fontSize, color, useStroke, hAlign));
}

RollNumber* RollNumber::countDowner(int seconds, const std::string& tag, int fontWidth, const std::string& fontName,
                                    int fontSize, ztColor3B color, bool useStroke) {
    return ztCreate<RollNumber>(
        ZT_INIT(initCountDowner, seconds, tag, fontWidth, fontName, fontSize, color, useStroke));
}

RollNumber* RollNumber::clock(long long timestamp, int fontWidth, const std::string& fontName, int fontSize,
                              ztColor3B color, bool useStroke) {
    return ztCreate<RollNumber>(ZT_INIT(initClock, timestamp, fontWidth, fontName, fontSize, color, useStroke));
}

bool RollNumber::initLabel(const std::string& text, int fontWidth, const std::string& fontName, int fontSize,
                           ztColor3B color, bool useStroke, bool centred) {
    if (!ZTLayer::init()) return false;
    useStroke_ = useStroke;
    numberLabel_ = ZTLabelTTF::labelWithString(text, fontName, float(fontSize), CGSizeMake(float(fontWidth), 30),
                                               centred ? kZTTextAlignmentCenter : kZTTextAlignmentLeft,
                                               kZTVerticalTextAlignmentCenter);
    if (!numberLabel_) return false;
    numberLabel_->setColor(color);
    numberLabel_->setPosition(CGPointZero);
    addChild(numberLabel_.get(), 1);
    // The label has this text already; the call draws the first outline, so useStroke_ and
    // numberLabel_ must be set before it.
    setText(text);
    // Claims every touch without swallowing and acts on none.
    enableOneByOneTouches(0, false);
    return true;
}

bool RollNumber::initWithDict(int value, int fontWidth, const std::string& fontName, int fontSize, ztColor3B color,
                              bool useStroke, bool hAlign) {
    return initLabel(decimalText(value), fontWidth, fontName, fontSize, color, useStroke, hAlign);
}

bool RollNumber::initCountDowner(int seconds, const std::string& tag, int fontWidth, const std::string& fontName,
                                 int fontSize, ztColor3B color, bool useStroke) {
    if (!initLabel(" ", fontWidth, fontName, fontSize, color, useStroke, false)) return false;
    totalTime_ = seconds;
    runningCountDowner_ = true;
    funTag_ = tag;
    showSplit();
    schedule(ZT_SELECTOR(RollNumber, countDownerNumber), 1.0f);
    return true;
}

bool RollNumber::initClock(long long timestamp, int fontWidth, const std::string& fontName, int fontSize,
                           ztColor3B color, bool useStroke) {
    if (!initLabel(Helper::sharedHelper()->timestampToStr(timestamp, 1), fontWidth, fontName, fontSize, color,
                   useStroke, false)) {
        return false;
    }
    totalTime_ = timestamp;
    runningCountDowner_ = true;
    schedule(ZT_SELECTOR(RollNumber, clockNumber), 1.0f);
    return true;
}

const std::string& RollNumber::text() const { return numberLabel_->string(); }

void RollNumber::setText(const std::string& text) {
    numberLabel_->setString(text);
    if (!useStroke_) return;
    if (numberStroke_) {
        numberStroke_->removeAllChildrenWithCleanup(true);
        numberStroke_->removeFromParentAndCleanup(true);
    }
    numberStroke_ = Helper::sharedHelper()->createStroke(numberLabel_.get(), 1.0f, ztColor3B{0, 0, 0});
    if (numberStroke_) addChild(numberStroke_.get(), 0);
}

// Parsing stops where the number does: a countdown showing "01:02:05" gives 1.
int RollNumber::getCurNum() const { return ztSaturatedInt(std::strtol(text().c_str(), nullptr, 10)); }

// ---- Rolls ----

void RollNumber::startRoll(int target, float duration, bool up) {
    numDuration_ = duration;
    numTo_ = target;
    curNum_ = getCurNum();
    // In double, as the difference of two ints can overflow: -2000000000 and 2000000000 are
    // 4000000000 apart.
    const double change = up ? double(target) - double(curNum_) : double(curNum_) - double(target);
    // A roll of no duration has no rate: it lands on the target at its first tick.
    numStep_ = duration > 0 ? float(double(float(change) / duration) * 0.1) : 0.0f;
    // One tick over the shared fields: a roll the other way still ticking would
    // end the new one and then land on the zeroed fields ("0").
    if (up) {
        unschedule(ZT_SELECTOR(RollNumber, subNumber));
        schedule(ZT_SELECTOR(RollNumber, addNumber), kRollInterval);
    } else {
        unschedule(ZT_SELECTOR(RollNumber, addNumber));
        schedule(ZT_SELECTOR(RollNumber, subNumber), kRollInterval);
    }
}

void RollNumber::setAddNumber(int target, float duration) { startRoll(target, duration, true); }
void RollNumber::setSubNumber(int target, float duration) { startRoll(target, duration, false); }

// Places the figure by elapsed time instead of adding to the last one, so truncation does not pile
// up. From 100 to 400 in 1.5 s, numStep_ is 300 / 1.5 * 0.1 = 20; at 0.75 s moved is 0.75 * 10 *
// 20 = 150 and the label shows 250.
void RollNumber::rollTick(float dt, bool up) {
    numSec_ += dt;
    const double moved = double(numSec_) * 10 * double(numStep_);
    const int v = ztTruncatedInt(up ? double(curNum_) + moved : double(curNum_) - moved);
    // The clamp stops a late tick from overshooting. With the target on the wrong side, as in
    // setAddNumber from 50 to 20, it shows 20 from the first tick.
    setText(decimalText(up ? std::min(v, numTo_) : std::max(v, numTo_)));
    // Ends at the first tick past the duration; writing numTo_ itself removes any float rounding
    // in the rate.
    if (numDuration_ < numSec_) {
        setText(decimalText(numTo_));
        unschedule(up ? ZT_SELECTOR(RollNumber, addNumber) : ZT_SELECTOR(RollNumber, subNumber));
        endRoll();
    }
}

void RollNumber::addNumber(float dt) { rollTick(dt, true); }
void RollNumber::subNumber(float dt) { rollTick(dt, false); }

// startRoll does not reset numSec_, so it must be zeroed here for the next roll to begin with no
// elapsed time.
void RollNumber::endRoll() {
    numSec_ = 0;
    numStep_ = 0;
    numDuration_ = 0;
    numTo_ = 0;
    curNum_ = 0;
}

// ---- Countdowns and clocks ----

void RollNumber::showSplit() {
    // 3725 splits into 1, 2 and 5 and shows "01:02:05". Hours do not wrap into days: 360000 shows
    // "100:00:00".
    const long long hours = totalTime_ / 3600;
    const long long minutes = (totalTime_ - hours * 3600) / 60;
    const long long seconds = totalTime_ - hours * 3600 - minutes * 60;
    curHours_ = int(hours);
    curMinutes_ = int(minutes);
    curSeconds_ = int(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
    setText(text);
}

void RollNumber::countDownerNumber(float) {
    // A receiver of doTimeUp may remove this widget, and showSplit still uses it afterwards.
    Ref<RollNumber> keep(this);
    totalTime_ -= 1;
    if (totalTime_ <= 0) {
        setText("00:00:00");
        // The tick is stopped and the time zeroed before timeUp, so that a receiver can call
        // setCounterTime and restartCounterTime without either being undone; the showSplit below
        // then shows the new time.
        unschedule(ZT_SELECTOR(RollNumber, countDownerNumber));
        totalTime_ = 0;
        curHours_ = curMinutes_ = curSeconds_ = 0;
        timeUp();
    }
    showSplit();
}

// The commander is locked only after the layer has answered, so one that goes away during that
// call is skipped. An object set as both hears doTimeUp twice.
void RollNumber::timeUp() {
    const std::string tag = funTag_;
    if (Ref<ZTLayer> layer = parentLayer_.lock()) {
        if (auto* receiver = dynamic_cast<RollNumberTimeUp*>(layer.get())) receiver->doTimeUp(tag);
    }
    if (Ref<ZTObject> commander = parentCommander_.lock()) {
        if (auto* receiver = dynamic_cast<RollNumberTimeUp*>(commander.get())) receiver->doTimeUp(tag);
    }
}

// Leaves totalTime_ and the text alone: after setCounterTime(60) the label keeps its old text
// until the next tick shows "00:00:59".
void RollNumber::restartCounterTime() {
    unschedule(ZT_SELECTOR(RollNumber, countDownerNumber));
    schedule(ZT_SELECTOR(RollNumber, countDownerNumber), 1.0f);
}

void RollNumber::stopCounterTime() {
    stopAllActions();
    unschedule(ZT_SELECTOR(RollNumber, countDownerNumber));
}

void RollNumber::cleanCounterTime() {
    if (!runningCountDowner_) return;
    // Removal may drop the last reference, and runningCountDowner_ is written after it. Reaching
    // zero leaves that flag set, so an expired countdown can still be removed here.
    Ref<RollNumber> keep(this);
    stopAllActions();
    unschedule(ZT_SELECTOR(RollNumber, countDownerNumber));
    removeFromParentAndCleanup(true);
    runningCountDowner_ = false;
}

void RollNumber::clockNumber(float) {
    // Counts ticks without reading the device clock, so time spent off stage is made up only by a
    // new setClockTime.
    totalTime_ += 1;
    setText(Helper::sharedHelper()->timestampToStr(totalTime_, 1));
}

void RollNumber::restartClockTime() {
    unschedule(ZT_SELECTOR(RollNumber, clockNumber));
    schedule(ZT_SELECTOR(RollNumber, clockNumber), 1.0f);
}
