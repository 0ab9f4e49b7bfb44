#pragma once
// Notice: the game's announcement, a framed panel titled "公告" over the root
// layer (z 90: above the bars and the status pop-up, below the alert) with the
// zone's page "notice.html?ver=<KWUC noticeDate>" and a confirm button that
// closes it. The home screen opens it after a login that asked for it, the
// help menu on demand.
//
// The page is fetched with the game's HTTP client and shown as text in a
// scrolling panel, its links listed under the text (NoticePage); a tapped link
// of the web or mail kind is opened outside the game (NoticeOpener).
//
// While attached it is modal: it claims every touch except those inside its
// confirm button (and the panel's, which the panel takes first). It stays
// invisible until the page arrived, then pops up (0.1 s wait, scale to 1.1 in
// 0.2 s, to 1.0 in 0.2 s) and shows the panel. A page that fails or does not
// arrive within kLoadTimeout seconds of the frame clock pops up all the same,
// with an error text in the panel, so the confirm button always ends it.
//
// One shared instance, never destroyed; its children are made anew for each
// showing and removed when it closes. Main thread only.

#include <memory>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/shell/NoticePage.h"
#include "platform/http/HttpClient.h"

class VKScrollView;
class ZTLabelTTF;
class ZTMenu;
class ZTMenuItem;

class Notice : public ZTLayer, public platform::HttpRequestDelegate {
    ZT_CLASS(Notice)

public:
    // Seconds of the frame clock a page may take before the error text shows.
    static constexpr float kLoadTimeout = 10.0f;
    // Shown in the panel when the page cannot be had.
    static constexpr const char* kLoadFailedText = "公告暂时无法显示，请稍后再试。";

    static Notice* sharedNotice();
    bool init() override;

    // Builds the notice and starts loading the page; attached to `layer` at
    // once (invisible until the page is there). A notice already up is taken
    // down first.
    void show(ZTNode* layer);
    // Starts the page's request and the time-out.
    void showPage();
    // Closes the notice when it is visible (sender may be null).
    void close(ZTObject* sender);

    // Where a showing stands.
    enum class State { Hidden, Loading, Shown, Failed };
    State state() const { return state_; }
    // The page of the current showing (empty until it arrived).
    const NoticePage& page() const { return page_; }
    // The panel with the page's text (or the error text); null before the pop-up ended.
    VKScrollView* panel() const { return panel_.get(); }
    ZTMenuItem* confirmMenuItem() const { return confirmMenuItem_.get(); }
    // Opens the page's link n (1-based) outside the game when its kind allows.
    bool openLink(std::size_t number);

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    void loadTimedOut(float dt);

    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~Notice() override;

private:
    // The page (or the error) is in: the pop-up, then the panel.
    void pageArrived();
    void loadFailed(const std::string& why);
    void popUp();
    void showPanel();
    // Drops the request and the time-out.
    void stopLoading();

    ZTWeak<ZTNode> parentLayer_;  // the layer it is shown on
    Ref<ZTMenuItem> confirmMenuItem_;
    Ref<VKScrollView> panel_;  // stands in for the page's view while shown
    std::shared_ptr<platform::HttpRequest> request_;
    std::string pageURL_;
    NoticePage page_;
    State state_ = State::Hidden;
};
