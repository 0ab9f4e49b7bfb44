/*
 * Keeps the page, totals and sort code of a server-side list and turns each change of them into a
 * request. Every path ends in loadPage, which passes the current fields to the sender; the reply
 * comes back through takeReply, which updates the fields and drives the view. The default sender
 * counts its requests and ties them to a ticket, and a hidden child node drops that ticket when
 * the screen leaves the stage.
 */
#include "game/cards/PagedList.h"

#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/cards/FilterCode.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"

namespace {

// A reply's figure read as int: a number, or decimal text; 0 otherwise.
int figure(const nlohmann::json& payload, const char* key) {
    if (!payload.contains(key)) return 0;
    const nlohmann::json& value = payload[key];
    if (value.is_number_integer()) {
        const auto wide = value.get<long long>();
        // The range is symmetric, so a figure outside plus or minus 2147483647 counts as 0 instead
        // of being cut to a wrong int.
        if (wide > 0x7fffffff || wide < -0x7fffffff) return 0;
        return static_cast<int>(wide);
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // The sign is taken off first and put back on the result: "-12" is read as 12 and returned
        // as -12.
        if (!text.empty() && text[0] == '-') return -filterCodeValue(std::string_view(text).substr(1));
        return filterCodeValue(text);
    }
    return 0;
}

}  // namespace

// Tells its list when the screen it is a child of leaves the stage.
class PagedListWatch : public ZTNode {
    ZT_CLASS(PagedListWatch)

public:
    bool initWithList(PagedList* list) {
        if (!ZTNode::init()) return false;
        list_ = list;
        return true;
    }
    void forget() { list_ = nullptr; }
    void onExit() override {
        ZTNode::onExit();
        if (list_) list_->endRequests();
    }

protected:
    ~PagedListWatch() override = default;

private:
    PagedList* list_ = nullptr;  // not retained: its screen owns it and this node
};

PagedList::PagedList(ZTNode* screen, PagedListView* view, std::string endpoint, Options options)
    : screen_(screen), view_(view), endpoint_(std::move(endpoint)), options_(std::move(options)) {
    sender_ = [this](const nlohmann::json& params) { send(params); };
}

PagedList::PagedList(ZTNode* screen, PagedListView* view, std::string endpoint)
    : PagedList(screen, view, std::move(endpoint), Options{}) {}

PagedList::~PagedList() {
    // When the list is a member of its screen, it dies before the base class lets the children go,
    // so the watch can outlive it. Forgetting the list keeps a later onExit from calling into a
    // destroyed object.
    if (PagedListWatch* watch = watch_.get()) watch->forget();
    endRequests();
}

void PagedList::send(const nlohmann::json& params) {
    if (!screen_ || screen_->isTakenOffStage()) return;
    // A screen that removed all its children has lost the watch too, so the parent is checked
    // before each request and a new watch is added when needed.
    if (!watch_ || watch_.get()->parent() != screen_) {
        Ref<PagedListWatch> watch = ztMake<PagedListWatch>(ZT_INIT(initWithList, this));
        if (!watch) return;
        screen_->addChild(watch.get());
        watch_ = watch.get();
    }
    if (!ticket_) ticket_ = ztMake<ZTObject>();
    ZTNode* root = KWUC::sharedKWUC()->rootLayer();
    ZTNode* layer = root ? root : screen_;
    overlayLayer_ = layer;
    // Counted before the call, so a call-back that runs during it finds its request in the count;
    // a request that was not sent is taken off again below.
    ++inFlight_;
    // The call-backs run only while the ticket lives, and so this list.
    const bool sent = GameCall::sendFor(
        ticket_.get(), layer, endpoint_, params,
        [this](const nlohmann::json& payload) {
            Ref<ZTNode> keep(screen_);  // the view may let its screen go
            // Lowered before the reply is handled: takeReply may send another request or end them
            // all, and this one is already over by then.
            --inFlight_;
            takeReply(payload);  // a refusal (null) changes nothing
        },
        {.action = kAction, .replyWhenDealtWith = true}, [this] { --inFlight_; });
    if (!sent) --inFlight_;
}

void PagedList::endRequests() {
    // Dropping the ticket silences the call-backs, so they can no longer lower the count; it is
    // set to 0 by hand below. The next request makes a new ticket.
    ticket_ = nullptr;
    if (inFlight_ > 0) {
        if (Ref<ZTNode> layer = overlayLayer_.lock()) FoundationUI::shared().closeLoading(layer.get());
    }
    inFlight_ = 0;
}

nlohmann::json PagedList::requestParams() const {
    // The screen's own keys go in first so that the paging keys overwrite any of the same name.
    // With keys set to Pages | Type, "rows" is not written here.
    nlohmann::json params = options_.extraParams.is_object() ? options_.extraParams : nlohmann::json::object();
    params["page"] = std::to_string(page_);
    if (options_.keys & Pages) params["pages"] = std::to_string(totalPage_);
    if (options_.keys & Rows) params["rows"] = std::to_string(totalRows_);
    if (options_.keys & Type) params["type"] = std::to_string(filterType_);
    return params;
}

void PagedList::loadPage() { sender_(requestParams()); }

void PagedList::pageUp() {
    if (totalPage_ <= 1) return;
    // On page 1 of 4 the step gives 0 and wraps to 4; pageNext goes from 4 to 5 and wraps to 1.
    if (--page_ < 1) page_ = totalPage_;
    loadPage();
}

void PagedList::pageNext() {
    if (totalPage_ <= 1) return;
    if (++page_ > totalPage_) page_ = 1;
    loadPage();
}

void PagedList::filterLoad(const std::string& code) {
    page_ = 1;
    filterType_ = filterCodeValue(code);
    loadPage();
}

nlohmann::json PagedList::pageInfo() const {
    return {{"page", std::to_string(page_)},
            {"pages", std::to_string(totalPage_)},
            {"total", std::to_string(totalRows_)}};
}

void PagedList::takeReply(const nlohmann::json& payload) {
    if (!payload.is_object() || !payload.contains("list")) return;
    view_->pagedListClear();
    totalPage_ = figure(payload, "pages");
    if (options_.readsTotal) totalRows_ = figure(payload, "total");
    view_->pagedListNavInfo(pageInfo());
    // Both fields must be updated by now, as the navigation info and the arrows are drawn from
    // them.
    view_->pagedListArrows(totalPage_ > 1);
    // A later page came back empty (the list shrank): page 1 instead.
    if (options_.readsTotal && totalPage_ > 1 && page_ > 1 && totalRows_ < 1) {
        page_ = 1;
        loadPage();
    }
    const nlohmann::json& list = payload["list"];
    view_->pagedListRows(list.is_array() ? list : nlohmann::json::array());
}
