#pragma once
// RollNumber: the text widget for figures that change by themselves, in three
// kinds, each made by its own factory:
//  - a rolling number: an integer that runs linearly from the value it shows
//    to a new one over a given time, in ticks of 1/60 s;
//  - a countdown "HH:MM:SS" that counts down once a second and, on reaching
//    zero, calls doTimeUp with its tag on its layer and then its commander;
//  - a clock showing the time of day of a timestamp, one second on each second.
// Each is a label (with an optional black outline) at the widget's origin.
// Timers run only while the widget is on stage. It claims every touch at
// priority 0 without swallowing and acts on none.
//
// Main thread only.

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTLabelTTF;
class ZTRenderTexture;

// What a countdown's owner implements to hear that it has reached zero.
class RollNumberTimeUp {
public:
    virtual ~RollNumberTimeUp() = default;
    virtual void doTimeUp(const std::string& tag) = 0;
};

class RollNumber : public ZTLayer {
    ZT_CLASS(RollNumber)

public:
    // A rolling number showing value; centred when hAlign, else left-aligned.
    static RollNumber* itemWithDict(int value, int fontWidth, const std::string& fontName, int fontSize,
                                    ztColor3B color, bool useStroke, bool hAlign);
    // A running countdown of the seconds.
    static RollNumber* countDowner(int seconds, const std::string& tag, int fontWidth, const std::string& fontName,
                                   int fontSize, ztColor3B color, bool useStroke);
    // A running clock of the timestamp (seconds since 1970-01-01 00:00 UTC).
    static RollNumber* clock(long long timestamp, int fontWidth, const std::string& fontName, int fontSize,
                             ztColor3B color, bool useStroke);

    bool initWithDict(int value, int fontWidth, const std::string& fontName, int fontSize, ztColor3B color,
                      bool useStroke, bool hAlign);
    bool initCountDowner(int seconds, const std::string& tag, int fontWidth, const std::string& fontName,
                         int fontSize, ztColor3B color, bool useStroke);
    bool initClock(long long timestamp, int fontWidth, const std::string& fontName, int fontSize, ztColor3B color,
                   bool useStroke);

    // Rolls up (down) from the value shown to the target over the seconds. A
    // roll started while another runs takes its place (and its elapsed time).
    void setAddNumber(int target, float duration);
    void setSubNumber(int target, float duration);
    // The integer value of the text shown (0 when it does not start with one).
    int getCurNum() const;

    void setCounterTime(int seconds) { totalTime_ = seconds; }
    int getCurTime() const { return int(totalTime_); }
    // Cancels the countdown's tick and schedules it anew (next tick 1.0 s later).
    void restartCounterTime();
    // Halts the countdown where it is; the text stays.
    void stopCounterTime();
    // A countdown or clock only: stops and removes the widget.
    void cleanCounterTime();
    void setClockTime(long long timestamp) { totalTime_ = timestamp; }
    void restartClockTime();

    void setParentLayer(ZTLayer* layer) { parentLayer_ = layer; }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }

    // The ticks.
    void addNumber(float dt);
    void subNumber(float dt);
    void countDownerNumber(float dt);
    void clockNumber(float dt);

    const std::string& text() const;
    ZTLabelTTF* numberLabel() const { return numberLabel_.get(); }
    ZTRenderTexture* numberStroke() const { return numberStroke_.get(); }

protected:
    ~RollNumber() override = default;

private:
    bool initLabel(const std::string& text, int fontWidth, const std::string& fontName, int fontSize,
                   ztColor3B color, bool useStroke, bool centred);
    void setText(const std::string& text);
    void showSplit();
    void startRoll(int target, float duration, bool up);
    void rollTick(float dt, bool up);
    void endRoll();
    void timeUp();

    ZTWeak<ZTObject> parentCommander_;
    ZTWeak<ZTLayer> parentLayer_;
    Ref<ZTLabelTTF> numberLabel_;
    Ref<ZTRenderTexture> numberStroke_;
    float numDuration_ = 0;
    float numSec_ = 0;
    float numStep_ = 0;
    int numTo_ = 0;
    int curNum_ = 0;
    std::string funTag_;
    long long totalTime_ = 0;
    int curHours_ = 0;
    int curMinutes_ = 0;
    int curSeconds_ = 0;
    bool useStroke_ = false;
    bool runningCountDowner_ = false;
};
