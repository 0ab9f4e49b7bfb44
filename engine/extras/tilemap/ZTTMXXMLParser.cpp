/*
 * Reads a TMX document into the tilesets, layers, object groups and properties a map is built
 * from. Reader drives expat and passes each tag and text to ZTTMXMapInfo, which keeps its place
 * between calls: the last tileset, layer and group are the current ones, and parentElement_ says
 * who receives a property. Layer data is collected as text between its tags and decoded at the end
 * tag. An external tileset is parsed by a second Reader into the same map info, in the middle of
 * the outer document's start tag.
 */
#include "engine/extras/tilemap/ZTTMXXMLParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include <expat.h>

#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/extras/support/ZTBase64.h"
#include "engine/extras/tilemap/ZTTMXObjectGroup.h"
#include "engine/render/support/ZTZipUtils.h"

namespace {

// Bits that are combined in layerAttribs_: base64 data packed with zlib gives 1 | 2 | 8 = 11.
enum : int { kAttribNone = 1, kAttribBase64 = 2, kAttribGzip = 4, kAttribZlib = 8 };
// Values of parentElement_, the element that the next property tag belongs to.
enum : int { kNone = 0, kMap = 1, kLayer = 2, kObjectGroup = 3, kObject = 4, kTile = 5 };

// A missing attribute reads like an empty one; use has() where the difference matters. The static
// string keeps the returned reference valid in that case.
const std::string& attribute(const ZTTMXMapInfo::Attributes& a, const char* name) {
    static const std::string empty;
    const auto it = a.find(name);
    return it == a.end() ? empty : it->second;
}
bool has(const ZTTMXMapInfo::Attributes& a, const char* name) { return a.count(name) != 0; }
int intAttribute(const ZTTMXMapInfo::Attributes& a, const char* name) { return ztIntValue(attribute(a, name)); }
float floatAttribute(const ZTTMXMapInfo::Attributes& a, const char* name) { return ztFloatValue(attribute(a, name)); }
// Sizes and counts: a negative number reads as 0.
float sizeAttribute(const ZTTMXMapInfo::Attributes& a, const char* name) {
    return float(std::max(0, intAttribute(a, name)));
}
std::uint32_t unsignedAttribute(const ZTTMXMapInfo::Attributes& a, const char* name) {
    return std::uint32_t(std::max(0, intAttribute(a, name)));
}

// "maps/a.tmx" gives "maps", and a bare "a.tmx" gives an empty text.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Hands the document's start tags, end tags and texts to the map info as the
// parser meets them, so that a document broken part-way keeps what came
// before the break. Namespaces are not processed and no external entity is
// loaded. An exception thrown by the map info stops the parser and is thrown
// again once the parser is freed (it never crosses the parser's C frames).
class Reader {
public:
    // When expat cannot make a parser, parser_ stays null and read() does nothing, which leaves
    // the map info empty.
    explicit Reader(ZTTMXMapInfo& info) : info_(info), parser_(XML_ParserCreate(nullptr)) {
        if (!parser_) return;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Reader::start, &Reader::end);
        XML_SetCharacterDataHandler(parser_, &Reader::text);
    }
    ~Reader() {
        if (parser_) XML_ParserFree(parser_);
    }
    // expat holds this object's address as its user data and the destructor frees the parser, so a
    // copy would free it twice.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Feeds the whole document in pieces; stops at the first XML error.
    void read(const std::string& data) {
        if (!parser_) return;
        constexpr std::size_t kPiece = 64 * 1024;
        std::size_t at = 0;
        // The body runs at least once, so an empty document still gets its final call. 100000
        // bytes go in as 65536 and then 34464, the second marked as last.
        do {
            const std::size_t n = std::min(kPiece, data.size() - at);
            const bool last = at + n == data.size();
            if (XML_Parse(parser_, data.data() + at, int(n), last ? 1 : 0) != XML_STATUS_OK) break;
            at += n;
        } while (at < data.size());
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    template <class F>
    static void guarded(void* self, F&& f) {
        auto* reader = static_cast<Reader*>(self);
        // expat may still make a few calls after being stopped; they must not touch the map info
        // or replace the first exception.
        if (reader->failure_) return;
        try {
            f(reader->info_);
        } catch (...) {
            reader->failure_ = std::current_exception();
            XML_StopParser(reader->parser_, XML_FALSE);
        }
    }
    static void start(void* self, const XML_Char* name, const XML_Char** attributes) {
        guarded(self, [&](ZTTMXMapInfo& info) {
            ZTTMXMapInfo::Attributes map;
            // expat passes names and values in turn, ended by a null.
            for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) map.emplace(a[0], a[1]);
            info.startElement(name, map);
        });
    }
    static void end(void* self, const XML_Char* name) {
        guarded(self, [&](ZTTMXMapInfo& info) { info.endElement(name); });
    }
    static void text(void* self, const XML_Char* s, int length) {
        guarded(self, [&](ZTTMXMapInfo& info) { info.foundCharacters(s, std::size_t(std::max(0, length))); });
    }

    ZTTMXMapInfo& info_;
    XML_Parser parser_;
    std::exception_ptr failure_;
};

}  // namespace

// ---- Tilesets and layers ------------------------------------------------------------------

void ZTTMXTilesetInfo::setTileOffset(CGPoint offset) {
    tileOffset_ = offset;
    // The anchor is the offset as a fraction of the tile, so the tile size must be set first: an
    // offset of (16, 8) on 32x32 tiles gives (0.5, 0.25).
    tileAnchorPoint_ = CGPoint{offset.x / tileSize_.width, offset.y / tileSize_.height};
}

CGRect ZTTMXTilesetInfo::rectForGID(std::uint32_t gid) const {
    gid = (gid & kZTFlippedMask) - firstGid_;
    // The last tile of a row has no spacing after it, so one spacing is added before dividing. An
    // image 136 wide with margin 1, spacing 2 and tiles of 32 gives (136 - 2 + 2) / 34 = 4 per
    // row. With first id 1, id 6 is then the sixth tile: column 1, row 1, at (35, 35).
    const float across = std::floor((imageSize_.width - float(margin_) * 2 + float(spacing_)) /
                                    (tileSize_.width + float(spacing_)));
    // Written as a negation so that a NaN is caught too. Passing this test means perRow is at
    // least 1, so the divisions below never divide by zero.
    if (!(across >= 1) || !std::isfinite(across)) return CGRectZero;
    // Converting a float too large for the integer type is undefined, hence the limit; 64 bits are
    // needed because the limit rounds up to 2^32 as a float.
    const auto perRow = std::uint64_t(std::min(across, 4294967295.0f));
    const auto column = float(gid % perRow);
    const auto row = float(gid / perRow);
    return CGRect{{float(margin_) + (tileSize_.width + float(spacing_)) * column,
                   float(margin_) + (tileSize_.height + float(spacing_)) * row},
                  tileSize_};
}

// Needs the layer size set beforehand. A short list is filled up with empty tiles and a long one
// cut, so tiles_ has one value per cell; a layer over the limit is left as it was, with hasTiles_
// not set.
void ZTTMXLayerInfo::setTiles(std::vector<std::uint32_t> tiles) {
    const std::uint64_t count = std::uint64_t(layerSize_.width) * std::uint64_t(layerSize_.height);
    if (count > kZTTMXMaxLayerTiles) return;
    tiles.resize(std::size_t(count), 0);
    tiles_ = std::move(tiles);
    hasTiles_ = true;
}

// ---- Map info -----------------------------------------------------------------------------

ZTTMXMapInfo* ZTTMXMapInfo::formatWithTMXFile(const std::string& file) {
    return ztCreate<ZTTMXMapInfo>(ZT_INIT(initWithTMXFile, file));
}

ZTTMXMapInfo* ZTTMXMapInfo::formatWithXML(const std::string& xml, const std::string& resourcePath) {
    return ztCreate<ZTTMXMapInfo>(ZT_INIT(initWithXML, xml, resourcePath));
}

ZTTMXMapInfo::ZTTMXMapInfo() = default;
ZTTMXMapInfo::~ZTTMXMapInfo() = default;

// Succeeds even when the file is missing or broken; the map info then holds whatever was read,
// possibly nothing.
bool ZTTMXMapInfo::initWithTMXFile(const std::string& file) {
    internalInit(file, "");
    parseXMLFile(file);
    return true;
}

bool ZTTMXMapInfo::initWithXML(const std::string& xml, const std::string& resourcePath) {
    internalInit("", resourcePath);
    parseXMLData(xml);
    return true;
}

// Only one of the two is given: a non-empty file name makes pathBesideMap use that file's folder,
// otherwise it uses the resource path.
void ZTTMXMapInfo::internalInit(const std::string& file, const std::string& resourcePath) {
    filename_ = file;
    resources_ = resourcePath;
    currentString_.reserve(1024);
    storingCharacters_ = false;
    layerAttribs_ = kAttribNone;
    parentElement_ = kNone;
    currentFirstGID_ = 0;
}

// Also called from startElement for an external tileset. A file that cannot be found or read adds
// nothing, and the caller is not told.
void ZTTMXMapInfo::parseXMLFile(const std::string& file) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(file);
    if (path.empty()) return;
    std::vector<unsigned char> bytes;
    if (readWholeFile(path, bytes) < 0) return;
    parseXMLData(std::string(bytes.begin(), bytes.end()));
}

void ZTTMXMapInfo::parseXMLData(const std::string& data) {
    Reader reader(*this);
    reader.read(data);
}

std::optional<std::string> ZTTMXMapInfo::pathBesideMap(const std::string& name) const {
    const std::string folder = filename_.empty() ? resources_ : folderOf(filename_);
    // The helper takes the path of a file and looks beside it, so "x" stands in for a file name:
    // folder "maps" is passed as "maps/x". While an external tileset is parsed filename_ is still
    // the map's, so its names are resolved from the map's folder as well.
    return ztPathBesidePlist(folder.empty() ? "x" : folder + "/x", name);
}

void ZTTMXMapInfo::startElement(const std::string& e, const Attributes& a) {
    // The latest of each kind is the one that nested tags refer to; each is null until the first
    // has been met.
    ZTTMXTilesetInfo* tileset = tilesets_.empty() ? nullptr : tilesets_.back().get();
    ZTTMXLayerInfo* layer = layers_.empty() ? nullptr : layers_.back().get();
    ZTTMXObjectGroup* group = objectGroups_.empty() ? nullptr : objectGroups_.back().get();

    if (e == "map") {
        const std::string& orientation = attribute(a, "orientation");
        if (orientation == "orthogonal") orientation_ = ZTTMXOrientationOrtho;
        else if (orientation == "isometric") orientation_ = ZTTMXOrientationIso;
        else if (orientation == "hexagonal") orientation_ = ZTTMXOrientationHex;
        mapSize_ = CGSize{sizeAttribute(a, "width"), sizeAttribute(a, "height")};
        tileSize_ = CGSize{sizeAttribute(a, "tilewidth"), sizeAttribute(a, "tileheight")};
        parentElement_ = kMap;
    } else if (e == "tileset" && has(a, "source")) {
        const std::optional<std::string> path = pathBesideMap(attribute(a, "source"));
        // The depth is tested before the insertion, so a tileset refused for depth is not marked
        // as visited. The visited set stops files that include each other from recursing without
        // end, and also means a file is read once per map.
        if (!path || tilesetDepth_ >= kZTTMXMaxTilesetDepth || !visitedTilesets_.insert(*path).second) return;
        // The first id is given by the map, not by the tileset's own file, so it is handed over
        // through this member to the tileset tag met in the nested parse.
        currentFirstGID_ = unsignedAttribute(a, "firstgid");
        ++tilesetDepth_;
        parseXMLFile(*path);
        --tilesetDepth_;
        // The nested tileset tag normally clears this; a file that failed to load does not, and
        // its id would pass to the next tileset.
        currentFirstGID_ = 0;
    } else if (e == "tileset") {
        Ref<ZTTMXTilesetInfo> info = ztMake<ZTTMXTilesetInfo>();
        info->setName(attribute(a, "name"));
        if (currentFirstGID_ != 0) {
            info->setFirstGid(currentFirstGID_);
            currentFirstGID_ = 0;
        } else {
            info->setFirstGid(unsignedAttribute(a, "firstgid"));
        }
        info->setSpacing(unsignedAttribute(a, "spacing"));
        info->setMargin(unsignedAttribute(a, "margin"));
        info->setTileSize(CGSize{sizeAttribute(a, "tilewidth"), sizeAttribute(a, "tileheight")});
        tilesets_.push_back(info);
    } else if (e == "tileoffset") {
        if (tileset) tileset->setTileOffset(CGPoint{floatAttribute(a, "x"), floatAttribute(a, "y")});
    } else if (e == "tile") {
        if (!tileset) return;
        // Ids in the document count from the tileset's start: id 4 in a tileset with first id 101
        // is stored under 105, the key propertiesForGID looks up.
        parentGID_ = tileset->firstGid() + unsignedAttribute(a, "id");
        tileProperties_[parentGID_] = ZTTMXProperties::object();
        parentElement_ = kTile;
    } else if (e == "layer") {
        Ref<ZTTMXLayerInfo> info = ztMake<ZTTMXLayerInfo>();
        info->setName(attribute(a, "name"));
        info->setLayerSize(CGSize{sizeAttribute(a, "width"), sizeAttribute(a, "height")});
        // Only an exact "0" hides a layer, so one without the attribute is visible.
        info->setVisible(attribute(a, "visible") != "0");
        if (has(a, "opacity")) {
            info->setOpacity(
                std::uint8_t(std::clamp(ztTruncatedInt(255.0 * double(floatAttribute(a, "opacity"))), 0, 255)));
        }
        info->setOffset(CGPoint{float(intAttribute(a, "x")), float(intAttribute(a, "y"))});
        layers_.push_back(info);
        parentElement_ = kLayer;
    } else if (e == "objectgroup") {
        Ref<ZTTMXObjectGroup> info = ztMake<ZTTMXObjectGroup>();
        info->setGroupName(attribute(a, "name"));
        // The group's offset is written in tiles: x = 2 with tiles 32 wide gives 64 pixels. It
        // relies on the map tag having set tileSize_ already.
        info->setPositionOffset(CGPoint{float(intAttribute(a, "x")) * tileSize_.width,
                                        float(intAttribute(a, "y")) * tileSize_.height});
        objectGroups_.push_back(info);
        parentElement_ = kObjectGroup;
    } else if (e == "image") {
        if (!tileset) return;
        const std::optional<std::string> path = pathBesideMap(attribute(a, "source"));
        if (path) tileset->setSourceImage(*path);
    } else if (e == "data") {
        // Data in another encoding is not collected, so the end tag decodes nothing and the layer
        // keeps no tiles.
        if (attribute(a, "encoding") != "base64" || !layer) return;
        layerAttribs_ |= kAttribBase64;
        const std::string& compression = attribute(a, "compression");
        if (compression == "gzip") layerAttribs_ |= kAttribGzip;
        else if (compression == "zlib") layerAttribs_ |= kAttribZlib;
        storingCharacters_ = true;
    } else if (e == "object") {
        if (!group) return;
        nlohmann::json object = nlohmann::json::object();
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            if (has(a, key)) object[key] = attribute(a, key);
        }
        const CGPoint offset = group->positionOffset();
        if (has(a, "x")) object["x"] = ztTruncatedInt(double(intAttribute(a, "x")) + double(offset.x));
        if (has(a, "y")) {
            const double y = ztTruncatedInt(double(intAttribute(a, "y")) + double(offset.y));
            // The document counts y downwards to the object's top; this turns it into the height
            // of its lower edge above the map's bottom. On a map of 10 rows of 32, an object at y
            // 64 with height 32 gets 320 - 64 - 32 = 224.
            object["y"] = ztTruncatedInt(double(mapSize_.height) * double(tileSize_.height) - y -
                                         double(intAttribute(a, "height")));
        }
        group->objects().push_back(std::move(object));
        parentElement_ = kObject;
    } else if (e == "property") {
        const std::string& name = attribute(a, "name");
        const std::string& value = attribute(a, "value");
        // Properties go to the last parent opened, in the same dictionary as an object's own
        // entries, so one called "name" replaces the object's name. With no parent open the
        // property is dropped.
        switch (parentElement_) {
            case kMap: properties_[name] = value; break;
            case kLayer: if (layer) layer->properties()[name] = value; break;
            case kObjectGroup: if (group) group->properties()[name] = value; break;
            case kObject:
                if (group && !group->objects().empty()) group->objects().back()[name] = value;
                break;
            case kTile: tileProperties_[parentGID_][name] = value; break;
            default: break;
        }
    } else if (e == "polygon" || e == "polyline") {
        // The object was stored at its start tag, so the shape is added to the last one. The
        // points stay as the document's text.
        if (group && !group->objects().empty()) {
            group->objects().back()[e == "polygon" ? "polygonPoints" : "polylinePoints"] = attribute(a, "points");
        }
    }
}

void ZTTMXMapInfo::endElement(const std::string& e) {
    if (e == "data") {
        // Decoding must come before the text and the bits are cleared, as it uses both; clearing
        // them keeps one layer's data out of the next.
        if (layerAttribs_ & kAttribBase64) finishData();
        currentString_.clear();
        layerAttribs_ = kAttribNone;
    } else if (e == "map" || e == "layer" || e == "objectgroup" || e == "object") {
        parentElement_ = kNone;
    }
}

void ZTTMXMapInfo::foundCharacters(const char* text, std::size_t length) {
    // expat may split one text over several calls, so the pieces are appended and decoded only
    // once complete.
    if (storingCharacters_) currentString_.append(text, length);
}

void ZTTMXMapInfo::finishData() {
    storingCharacters_ = false;
    if (layers_.empty()) return;
    ZTTMXLayerInfo* layer = layers_.back().get();
    const std::uint64_t count = std::uint64_t(layer->layerSize().width) * std::uint64_t(layer->layerSize().height);
    // Checked before anything is decoded, which also bounds the buffer size worked out from count
    // below.
    if (count > kZTTMXMaxLayerTiles) return;

    std::vector<unsigned char> bytes;
    base64DecodeAlloc(reinterpret_cast<const unsigned char*>(currentString_.data()), currentString_.size(), bytes);
    if (bytes.empty() && !currentString_.empty()) {
        // Text that is not base64 (or holds only blanks) gives no tiles.
        bool blank = std::all_of(currentString_.begin(), currentString_.end(),
                                 [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        if (!blank) return;
    }
    if (layerAttribs_ & (kAttribGzip | kAttribZlib)) {
        // A layer's data inflates to exactly its tiles: anything longer is refused.
        const std::size_t cap = std::size_t(count * 4);
        std::vector<unsigned char> inflated;
        if (cap == 0 || zipInflateBuffer(bytes.data(), bytes.size(), inflated, cap, cap) == 0) return;
        bytes = std::move(inflated);
    }
    // Left-over bytes are ignored and surplus tiles dropped: 10 bytes make 2 tiles. setTiles fills
    // in those that are short.
    std::vector<std::uint32_t> tiles(std::min<std::size_t>(bytes.size() / 4, std::size_t(count)));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const unsigned char* b = bytes.data() + i * 4;
        // Tile values are stored lowest byte first; joining them by shifts gives the same result
        // on any machine. The bytes 44, 1, 0, 0 make 300.
        tiles[i] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                   std::uint32_t(b[3]) << 24;
    }
    layer->setTiles(std::move(tiles));
}
