/*
 * Turns a card id, a JSON object or a shared record into a view. The id form looks the record up
 * in the database, the JSON form copies it, and both end in the shared-record form, whose init
 * draws the card.
 */
#include "game/cards/SmallCard.h"

#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/ScreenKit.h"

SmallCard* SmallCard::loadCardWithDict(CardRecordRef record) {
    return ztCreate<SmallCard>(ZT_INIT(initLoadCardWithDict, std::move(record)));
}

// The view gets its own copy, so later changes to the caller's object do not reach it.
SmallCard* SmallCard::loadCardWithDict(const nlohmann::json& record) {
    return loadCardWithDict(std::make_shared<nlohmann::json>(record));
}

SmallCard* SmallCard::loadCardWithID(int systemCardId) {
    return loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(systemCardId));
}

bool SmallCard::initLoadCardWithDict(CardRecordRef record) {
    if (!TapCell::init()) return false;
    setTouchPriority(kPriority);
    brokenFrame_ = "SCardMask";
    ui::loadSheet("SCardBG0", "BSICardFrameSprite_Sheet.plist");
    // A null record becomes an empty object, so the lookups below always have something to read.
    record_ = record ? std::move(record) : std::make_shared<nlohmann::json>(nlohmann::json::object());
    const nlohmann::json& r = *record_;
    const Art art = artOf(r, "f_scard");
    build(art.bg, art.img, art.md5, art.frame, 2);
    // The badge needs both fields in the record; one alone shows nothing.
    if (has(r, "f_talent") && has(r, "f_upgrade")) showUpgradeBadge(CGPointMake(-14, -18), CGPointMake(-16, -23.3f));
    return true;
}

void SmallCard::cellTapped() {
    // Keeps the card alive to the end of the method, even if the receiver removes it during
    // smallCardClick.
    Ref<SmallCard> self(this);
    {
        // The layer is held only for the report: the inner block ends that hold before the pop-up
        // opens.
        Ref<ZTLayer> layer = parentLayer_.lock();
        if (auto* host = dynamic_cast<SmallCardReceiver*>(layer.get())) host->smallCardClick(this);
    }
    Ref<ZTObject> commander = parentCommander_.lock();
    openBigCard(commander.get());
}
