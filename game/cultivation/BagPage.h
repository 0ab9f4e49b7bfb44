#pragma once
// What the five bag pages share: where their requests show the wait overlay
// and alerts, how a reply finds its page, the list area and how a page's rows
// slide in.
//
// The requests of a bag page stand on KWUC rootLayer (the page itself when
// there is none), which outlives the page; the reply reaches the page only
// while it lives and is on the stage, so a reply to a page the player has
// left is dropped unread (the overlay still closes).
//
// Main thread only.

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/PagedList.h"
#include "game/foundation/net/GameCall.h"

namespace bag {

// The layer a bag page's requests put their overlay and alerts on.
ZTNode* requestLayer(ZTNode* page);

// A server call of a bag page (see the top of this file).
template <class Page>
bool call(Page* page, std::string_view path, const nlohmann::json& params,
          void (Page::*onReply)(const nlohmann::json&), const GameCallOptions& options) {
    ZTWeak<Page> weak(page);
    return GameCall::send(
        requestLayer(page), path, params,
        [weak, onReply](const nlohmann::json& payload) {
            Ref<Page> alive = weak.lock();
            if (alive && alive->isRunning()) (alive.get()->*onReply)(payload);
        },
        options);
}

// The list requests of the page's paging go through call, tagged "getList".
template <class Page>
void sendPagesFrom(PagedList& paged, Page* page) {
    ZTWeak<Page> weak(page);
    PagedList* list = &paged;  // owned by the page: lives while the page does
    paged.setSender([weak, list](const nlohmann::json& params) {
        Ref<Page> alive = weak.lock();
        if (!alive) return;
        ZTWeak<Page> replyTo = weak;
        GameCall::send(
            requestLayer(alive.get()), list->endpoint(), params,
            [replyTo, list](const nlohmann::json& payload) {
                Ref<Page> shown = replyTo.lock();
                if (shown && shown->isRunning()) list->takeReply(payload);
            },
            {.action = PagedList::kAction});
    });
}

// Builds the shared list scroller for the page: scrollH + 2 F high, its lower
// edge at winSizeH + top - scrollH - F, its content scrollH + 4 + 2 F from the
// top; verticalOnly locks it to vertical scrolling.
void buildListArea(ZTLayer* page, float scrollH, float top, bool verticalOnly);

// Puts the rows into the scroller's view, `pitch` apart from the top of a
// content at least minHeight high: row n at x = w / 2 + 310 (w its width),
// y = H - pitch / 2 - pitch n, sliding to x = w / 2 + 10 in 0.1 s after
// 0.07 n s. Answers the content height H.
float placeRows(const std::vector<ZTNode*>& rows, float pitch, float minHeight);

// Takes every row off the list with its children and empties the list.
template <class Row>
void cleanRows(std::vector<Ref<Row>>& rows) {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<Row>> going = std::move(rows);
    rows.clear();
    for (const Ref<Row>& row : going) {
        row->stopAllActions();
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
}

}  // namespace bag
