#pragma once
// LoadProgress: the progress dialog of the database downloads on the login
// scene. A bar over "ProgressBackground" fills from left to right as the
// download queue reports its progress, and a small label names the file
// being fetched ("UserData", "GameData"). Once shown it sits at z order 80
// and takes every touch (priority -129, swallowing), so only an alert over it
// can be touched; close() takes it away for good.
//
// The layer it is attached to is not retained: it is the dialog's parent,
// which outlives it.

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

class ZTLayer;
class ZTLabelTTF;
class ZTProgressTimer;

class LoadProgress : public ZTNode, public ZTTouchOneByOneDelegate {
    ZT_CLASS(LoadProgress)

public:
    // The touch priority of the shown dialog.
    static constexpr int kTouchPriority = -129;
    // A new dialog attached (z order 0) to the layer, invisible.
    static LoadProgress* loadWithLayer(ZTLayer* layer);
    virtual bool initWithLayer(ZTLayer* layer);

    // z order 80, visible.
    void show();
    // Only when visible: the children go, then the dialog itself, with cleanup.
    void close();

    // The bar runs to the fraction (0 to 1) in 0.15 s, stopping a run before.
    void setProgress(double fraction);

    ZTLayer* parentLayer() const { return parentLayer_; }
    ZTProgressTimer* downloadProgress() const { return downloadProgress_.get(); }
    void setDownloadProgress(ZTProgressTimer* value);
    ZTLabelTTF* downloadFilename() const { return downloadFilename_.get(); }
    void setDownloadFilename(ZTLabelTTF* value);

    void onEnter() override;
    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~LoadProgress() override;

private:
    ZTLayer* parentLayer_ = nullptr;  // the parent: outlives the dialog
    Ref<ZTProgressTimer> downloadProgress_;
    Ref<ZTLabelTTF> downloadFilename_;
};
