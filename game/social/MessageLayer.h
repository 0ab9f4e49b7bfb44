#pragma once
// MessageLayer: the mailbox, page by page from the game server, under its tab
// bar (MessageNavBar). Four screens of one class, one per tab and request
// path: all letters ("MessageLayer", "message/list"), system letters
// ("MessageLayerWithSys", "message/system"), battle letters
// ("MessageLayerWithFight", "message/battle") and friends' letters
// ("MessageLayerWithFriend", "message/friend"). Switching tabs builds a new
// screen at page 1. Opening any of them clears the new-mail news and its
// notifiers (WingSaber::clearMailNews) before the list arrives.
//
// The letters stand in the shared list scroller as MessageItem rows sliding
// in from the right one after another; paging follows PagedList.h (arrows
// with more than one page, wrap-around, page 1 asked again when a later page
// came back empty). A row's buttons: delete ("message/del") and collect
// ("message/receive") reload the page after their reply; a collected
// attachment is toasted on the root layer and rolls the top bar's silver or
// premium-currency counter to the new total in 2 s; reply opens the message
// composer (MsgBox) addressed to the sender.
//
// Failures: a transport failure shows the network alert and leaves the rows;
// an error reply or an ended login is CryptMan's and changes nothing. While a
// delete or a collect is on its way the rows' buttons do nothing; any end of
// it (a reply, a refusal, a failure) gives them back. The wait overlay and
// the alerts stand on the root layer.
//
// Who outlives whom: the screen owns its bar and rows; the shared scroller is
// built for it and given back when it leaves the stage. Requests hold the
// screen weakly: a reply after it went is dropped unread.
//
// Main thread only.

#include <cstddef>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/PagedList.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/social/MessageItem.h"
#include "game/social/MessageNavBar.h"

class MessageLayer : public ZTLayer,
                     public PagedListView,
                     public ScrollManPageUp,
                     public ScrollManPageNext,
                     public MessageItemCommander {
    ZT_CLASS(MessageLayer)

public:
    enum ViewMode : int { kAll = 0, kSystem = 1, kFight = 2, kFriend = 3 };
    static constexpr const char* kPageName = "MessageLayer";
    static constexpr const char* kListPaths[4] = {"message/list", "message/system", "message/battle", "message/friend"};
    static constexpr const char* kDelPath = "message/del";
    static constexpr const char* kReceivePath = "message/receive";
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = 100;
    static constexpr float kMinContentHeight = 297;
    static constexpr float kRowStagger = 0.03f;
    static constexpr float kSlideTime = 0.1f;
    static constexpr float kRollSeconds = 2.0f;

    static MessageLayer* layerWithAll();
    static MessageLayer* layerWithSys();
    static MessageLayer* layerWithFight();
    static MessageLayer* layerWithFriend();
    using ZTLayer::init;
    bool init(int viewMode);
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // ---- MessageItemCommander
    void mIdelClick(MessageItem* row) override;
    void mIgetClick(MessageItem* row) override;
    void mIretClick(MessageItem* row) override;

    void cleanItemList();

    // The content height of a page of that many letters, and a row's place
    // (k from 0) in the content of that height once it has slid in.
    static float contentHeightFor(std::size_t rows);
    static CGPoint rowPlace(float rowWidth, float contentHeight, std::size_t k);

    // ---- PagedListView
    void pagedListClear() override { cleanItemList(); }
    void pagedListNavInfo(const nlohmann::json& pageInfo) override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

    int viewMode() const { return viewMode_; }
    int page() const { return list_ ? list_->page() : 1; }
    int totalPage() const { return list_ ? list_->totalPage() : 0; }
    int totalRows() const { return list_ ? list_->totalRows() : 0; }
    bool busy() const { return busy_; }
    MessageNavBar* messageNavBar() const { return messageNavBar_.get(); }
    const std::vector<Ref<MessageItem>>& itemList() const { return itemList_; }

protected:
    ~MessageLayer() override = default;

private:
    static MessageLayer* layerOf(int viewMode);
    // A delete or collect of the row's letter, with the buttons held until it ends.
    void sendRowCall(const char* path, const char* action, const char* key, MessageItem* row);
    void requestFinished(const char* action, const nlohmann::json& payload);
    void collected(const nlohmann::json& payload);

    int viewMode_ = kAll;
    float scrollH_ = kScrollH;
    bool busy_ = false;
    Ref<MessageNavBar> messageNavBar_;
    std::vector<Ref<MessageItem>> itemList_;
    std::optional<PagedList> list_;
};
