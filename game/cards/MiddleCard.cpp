/*
 * Builds a card view from a database id, a copied JSON value or a shared record. The loaders all
 * end in one init, which picks the art and builds the sprites; a later tap goes to the host layer
 * first and then to the detail pop-up.
 */
#include "game/cards/MiddleCard.h"

#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/ScreenKit.h"

MiddleCard* MiddleCard::loadCardWithDict(CardRecordRef record) {
    return ztCreate<MiddleCard>(ZT_INIT(initLoadCardWithDict, std::move(record)));
}

MiddleCard* MiddleCard::loadCardWithDict(const nlohmann::json& record) {
    return loadCardWithDict(std::make_shared<nlohmann::json>(record));
}

MiddleCard* MiddleCard::loadCardWithID(int systemCardId) {
    return loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(systemCardId));
}

bool MiddleCard::initLoadCardWithDict(CardRecordRef record) {
    if (!TapCell::init()) return false;
    setTouchPriority(kPriority);
    brokenFrame_ = "MCardMask";
    ui::loadSheet("MCardFrame1", "MCardFrameSprite_Sheet.plist");
    // A null record becomes an empty object, so the key lookups below still have something to
    // read.
    record_ = record ? std::move(record) : std::make_shared<nlohmann::json>(nlohmann::json::object());
    const nlohmann::json& r = *record_;
    const bool isCard = has(r, "f_mcard_img");
    Art art;
    if (isCard) art = artOf(r, "f_mcard");
    if (has(r, "f_middle_img")) art = artOf(r, "f_middle");
    build(art.bg, art.img, art.md5, art.frame, 3);
    if (isCard) {
        // Read after build, as the icon is placed from the centre: a 100 by 140 view puts it at
        // (-19, -50).
        const CGSize size = contentSize();
        cardJob_ = ui::addSprite(this, text(r, "f_job_img"), CGPointMake(-size.width / 2 + 31, -size.height / 2 + 20), 4);
    }
    return true;
}

void MiddleCard::cellTapped() {
    // Holds the card through the host's callback, which may remove it, because openBigCard still
    // runs on it.
    Ref<MiddleCard> self(this);
    {
        Ref<ZTLayer> layer = parentLayer_.lock();
        if (auto* host = dynamic_cast<MiddleCardReceiver*>(layer.get())) host->middleCardClick(this);
    }
    openBigCard(nullptr);
}
