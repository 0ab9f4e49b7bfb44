/*
 * Draws the head that the help albums share, placed from the window's middle. The title has the
 * background's own centre, so it is added second to lie over it; the button stands 105 points left
 * and 7 higher.
 */
#include "game/social/HelpAlbumHead.h"

#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace helpalbum {

void addHead(ZTLayer* screen, const std::string& title, ZTObject* target, const ZTMenuSelector& back) {
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float y = helper->winSizeH() + helper->winSizeHFix();
    ui::addSprite(screen, "CommonNavBG", CGPointMake(w, y + 133));
    ui::addSprite(screen, title, CGPointMake(w, y + 133));
    ui::addButton(screen, {"CommonReturnButtonOff", "CommonReturnButtonOn"}, CGPointMake(w - 105, y + 140), target,
                  back);
}

}  // namespace helpalbum
