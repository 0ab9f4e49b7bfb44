#pragma once
// The player's alert for data on this device that cannot be read
// ("本地数据无法读取，请清理后重试"): a local file is damaged or out of reach, and
// clearing it lets the next start put it right. Told once a run, however often
// the fault is met. The first call queues the alert for the end of the current
// event, where it goes onto the scene that will be on stage: the incoming
// scene of a switch asked for meanwhile (of a transition, the scene it leads
// to), else the running one; so a scene switch right after the fault does not
// take the message down with the scene it was met on. One button; nobody is
// called back. Main thread only.

namespace localdata {

inline constexpr const char* kFaultText = "本地数据无法读取，请清理后重试";

// Tells the player, unless it was told this run already.
void tellFaultOnce();
// Whether the alert was shown this run.
bool faultTold();
// For tests: forgets that it was told (and a call still queued does nothing).
void forgetFaultTold();

}  // namespace localdata
