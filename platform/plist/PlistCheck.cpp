#include "platform/plist/PlistCheck.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/plist/Plist.h"

namespace platform::plistcheck {

namespace {

// --- Binary lists ---

std::uint64_t bigEndian(const std::uint8_t* p, unsigned bytes) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kHeaderSize = 8;  // "bplist00"

enum ObjectType : std::uint8_t {
    kSimple = 0x0,  // false 0x08, true 0x09
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAsciiString = 0x5,
    kUtf16String = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kSet = 0xC,
    kDict = 0xD,
};

// One object as far as the walk needs it.
struct ObjectInfo {
    std::uint8_t type = 0;
    std::uint64_t refCount = 0;  // references that follow (a dict has keys, then values)
    std::size_t refsAt = 0;      // where they start
};

class BinaryList {
public:
    BinaryList(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Reads and checks the trailer and the offset table's extent.
    bool readTrailer() {
        if (size_ < kHeaderSize + 1 + kTrailerSize) return false;
        const std::uint8_t* trailer = data_ + size_ - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = bigEndian(trailer + 8, 8);
        top_ = bigEndian(trailer + 16, 8);
        tableAt_ = bigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (objectCount_ == 0 || top_ >= objectCount_) return false;
        const std::uint64_t tableLimit = size_ - kTrailerSize;
        if (tableAt_ <= kHeaderSize || tableAt_ >= tableLimit) return false;
        return objectCount_ <= (tableLimit - tableAt_) / offsetSize_;
    }

    std::uint64_t top() const { return top_; }
    std::uint64_t objectCount() const { return objectCount_; }

    // The object's layout, checked to lie inside the object area.
    bool describe(std::uint64_t index, ObjectInfo& info) const {
        const std::uint64_t at = bigEndian(data_ + tableAt_ + index * offsetSize_, offsetSize_);
        if (at < kHeaderSize || at >= tableAt_) return false;
        const std::size_t end = static_cast<std::size_t>(tableAt_);
        std::size_t p = static_cast<std::size_t>(at);
        const std::uint8_t marker = data_[p++];
        const std::uint8_t type = marker >> 4;
        const std::uint8_t low = marker & 0x0F;
        info = ObjectInfo{};
        info.type = type;

        // The element count of a sized object: the low nibble, or an integer object after the marker.
        std::uint64_t count = low;
        const bool sized = type == kData || type == kAsciiString || type == kUtf16String || type == kArray ||
                           type == kSet || type == kDict;
        if (sized && low == 0x0F) {
            if (p >= end) return false;
            const std::uint8_t countMarker = data_[p++];
            if ((countMarker >> 4) != kInteger || (countMarker & 0x0F) > 3) return false;
            const unsigned bytes = 1u << (countMarker & 0x0F);
            if (end - p < bytes) return false;
            count = bigEndian(data_ + p, bytes);
            p += bytes;
        }
        const std::size_t room = end - p;
        switch (type) {
            case kSimple: return low == 0x08 || low == 0x09;
            case kInteger: return low <= 4 && room >= (std::size_t(1) << low);
            case kReal: return (low == 2 || low == 3) && room >= (std::size_t(1) << low);
            case kDate: return low == 3 && room >= 8;
            case kUid: return (low == 0 || low == 1 || low == 3 || low == 7) && room >= std::size_t(low) + 1;
            case kData: return count <= room;
            // No NUL inside a string: libplist asserts that a key's length is
            // that of a terminated string, and aborts the process otherwise.
            case kAsciiString: return count <= room && !std::memchr(data_ + p, 0, count);
            case kUtf16String:
                if (count > room / 2) return false;
                for (std::uint64_t i = 0; i < count; ++i) {
                    if (data_[p + 2 * i] == 0 && data_[p + 2 * i + 1] == 0) return false;
                }
                return true;
            case kArray:
            case kSet:
                if (count > room / refSize_) return false;
                info.refCount = count;
                info.refsAt = p;
                return true;
            case kDict:
                if (count > room / refSize_ / 2) return false;
                info.refCount = count * 2;
                info.refsAt = p;
                return true;
            default: return false;
        }
    }

    std::uint64_t reference(const ObjectInfo& info, std::uint64_t i) const {
        return bigEndian(data_ + info.refsAt + i * refSize_, refSize_);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t tableAt_ = 0;
};

bool isContainer(std::uint8_t type) { return type == kArray || type == kSet || type == kDict; }

// What is known of an object once its subtree was walked.
struct Walked {
    bool open = true;         // still on the walk's stack: meeting it again is a cycle
    std::uint32_t depth = 0;  // dicts and arrays nested in it, itself included
    std::uint64_t nodes = 0;  // values it expands to, itself included
};

struct Frame {
    std::uint64_t index;
    ObjectInfo info;
    std::uint64_t next = 0;
    std::uint32_t deepest = 0;  // deepest child
    std::uint64_t nodes = 1;
};

// --- XML lists ---

enum class Element { Plist, Container, Text, Empty };

struct ElementName {
    std::string_view name;
    Element kind;
};

constexpr ElementName kElements[] = {
    {"plist", Element::Plist},   {"dict", Element::Container}, {"array", Element::Container},
    {"key", Element::Text},      {"string", Element::Text},    {"integer", Element::Text},
    {"real", Element::Text},     {"date", Element::Text},      {"data", Element::Text},
    {"true", Element::Empty},    {"false", Element::Empty},
};

const ElementName* findElement(std::string_view name) {
    for (const ElementName& element : kElements) {
        if (element.name == name) return &element;
    }
    return nullptr;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool quotesBalanced(std::string_view text) {
    std::size_t doubles = 0, singles = 0;
    for (char c : text) {
        doubles += c == '"';
        singles += c == '\'';
    }
    return doubles % 2 == 0 && singles % 2 == 0;
}

}  // namespace

bool binaryPlistIsSafe(const std::uint8_t* data, std::size_t size) {
    if (!data || size > kMaxPlistBytes) return false;
    if (size < kHeaderSize || std::memcmp(data, "bplist00", kHeaderSize) != 0) return false;
    BinaryList list(data, size);
    if (!list.readTrailer()) return false;

    // Depth-first walk with an explicit stack. Each object's depth and
    // expanded size are kept once known, so a shared object costs one lookup
    // per use; every newly met object adds at least one value, so the table
    // holds at most kMaxPlistNodes entries before the walk gives up.
    std::unordered_map<std::uint64_t, Walked> walked;
    std::vector<Frame> stack;
    ObjectInfo rootInfo;
    if (!list.describe(list.top(), rootInfo)) return false;
    if (!isContainer(rootInfo.type)) return true;
    walked[list.top()] = Walked{};
    stack.push_back(Frame{list.top(), rootInfo});

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.info.refCount) {
            const Walked done{false, frame.deepest + 1, frame.nodes};
            walked[frame.index] = done;
            stack.pop_back();
            if (stack.empty()) return true;
            Frame& parent = stack.back();
            parent.deepest = std::max(parent.deepest, done.depth);
            parent.nodes += done.nodes;
            if (parent.nodes > kMaxPlistNodes) return false;
            continue;
        }
        const bool isKey = frame.info.type == kDict && frame.next < frame.info.refCount / 2;
        const std::uint64_t child = list.reference(frame.info, frame.next++);
        if (child >= list.objectCount()) return false;

        const auto known = walked.find(child);
        if (known != walked.end()) {
            if (known->second.open) return false;  // an object inside itself
            if (stack.size() + known->second.depth > std::size_t(kMaxPlistDepth)) return false;
            frame.deepest = std::max(frame.deepest, known->second.depth);
            frame.nodes += known->second.nodes;
            if (frame.nodes > kMaxPlistNodes) return false;
            continue;
        }
        ObjectInfo info;
        if (!list.describe(child, info)) return false;
        if (isKey && info.type != kAsciiString && info.type != kUtf16String) return false;
        if (isContainer(info.type)) {
            if (stack.size() + 1 > std::size_t(kMaxPlistDepth)) return false;
            walked[child] = Walked{};
            stack.push_back(Frame{child, info});  // `frame` is not used after this
            continue;
        }
        walked[child] = Walked{false, 0, 1};
        if (++frame.nodes > kMaxPlistNodes) return false;
    }
    return true;
}

bool xmlPlistIsSafe(const std::uint8_t* data, std::size_t size) {
    if (!data || size > kMaxPlistBytes) return false;
    // A NUL byte is no XML character (and would reach libplist's string asserts).
    if (std::memchr(data, 0, size)) return false;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<const ElementName*> open;
    int depth = 0;
    std::uint64_t nodes = 0;

    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::size_t end = text.find('>', at + 1);
        if (end == std::string_view::npos) return false;
        const std::string_view body = text.substr(at + 1, end - at - 1);
        at = end + 1;
        // Every construct ends at the first ">": one that holds a "<" would be
        // split differently by different parsers.
        if (body.find('<') != std::string_view::npos) return false;
        const bool inText = !open.empty() && open.back()->kind == Element::Text;

        if (body.starts_with("!--")) {
            if (body.size() < 5 || !body.ends_with("--")) return false;
            continue;
        }
        if (body.starts_with("![CDATA[")) {
            if (!inText || body.size() < 10 || !body.ends_with("]]")) return false;
            continue;
        }
        if (body.starts_with("!DOCTYPE")) {
            if (!open.empty() || body.find('[') != std::string_view::npos || !quotesBalanced(body)) return false;
            continue;
        }
        if (body.starts_with("?")) {
            if (inText || body.size() < 2 || !body.ends_with("?")) return false;
            continue;
        }
        if (body.empty() || body[0] == '!' || !quotesBalanced(body)) return false;

        if (body[0] == '/') {
            std::string_view name = body.substr(1);
            while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
            if (open.empty() || open.back()->name != name) return false;
            if (open.back()->kind == Element::Container) --depth;
            open.pop_back();
            continue;
        }

        // An opening or empty element.
        if (inText || (!open.empty() && open.back()->kind == Element::Empty)) return false;
        const bool empty = body.ends_with("/");
        const std::string_view tag = empty ? body.substr(0, body.size() - 1) : body;
        std::size_t nameEnd = 0;
        while (nameEnd < tag.size() && !isSpace(tag[nameEnd])) ++nameEnd;
        const ElementName* element = findElement(tag.substr(0, nameEnd));
        if (!element) return false;
        const bool attributes = nameEnd < tag.size();
        if (element->kind == Element::Plist ? (empty || !open.empty()) : attributes) return false;
        if (++nodes > kMaxPlistNodes) return false;
        if (empty) continue;
        open.push_back(element);
        if (element->kind == Element::Container && ++depth > kMaxPlistDepth) return false;
    }
    return true;
}

}  // namespace platform::plistcheck
