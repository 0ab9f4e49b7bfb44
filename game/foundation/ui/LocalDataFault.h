#pragma once
// The player's alerts for data on this device that the game cannot use: a
// local file that is damaged or out of reach ("本地数据无法读取，请清理后重试":
// clearing it lets the next start put it right), and a write of a local
// database that the disk had no room for ("存储空间不足，请清理后重试": the
// database stays as it was before the write). Each is told once a run,
// however often it is met. The first call queues the alert for the end of the
// current event, where it goes onto the scene that will be on stage: the
// incoming scene of a switch asked for meanwhile (of a transition, the scene
// it leads to), else the running one; so a scene switch right after the fault
// does not take the message down with the scene it was met on. One button;
// nobody is called back. Main thread only.

namespace localdata {

inline constexpr const char* kFaultText = "本地数据无法读取，请清理后重试";
// Also the text of a download that the disk could not take.
inline constexpr const char* kStorageFullText = "存储空间不足，请清理后重试";

// Tells the player of a damaged local file, unless it was told this run already.
void tellFaultOnce();
// Whether the alert was shown this run.
bool faultTold();
// For tests: forgets that it was told (and a call still queued does nothing).
void forgetFaultTold();

// Tells the player of a full disk, unless it was told this run already.
void tellStorageFullOnce();
// Whether the player was told of a full disk this run (by this alert or by
// markStorageFullTold).
bool storageFullTold();
// Another alert of the event tells the player of the full disk (the login's,
// which calls back on its confirm): it counts as this run's telling, and an
// alert still queued does not come up over it.
void markStorageFullTold();
// Another alert of the event must stay up (the login's, for another fault):
// an alert still queued does not come up over it; a later full disk tells.
void dropQueuedStorageFull();
// For tests: forgets that it was told (and a call still queued does nothing).
void forgetStorageFullTold();

}  // namespace localdata
