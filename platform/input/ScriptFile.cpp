/*
 * Turns script text into timed events, marks and target taps by walking it line by line with a
 * running clock. Parser::run cuts the lines and hands each to step, which picks a handler by the
 * first word. The handlers check their arguments, store what they make in script_ stamped with
 * now_, and move now_ on through advance when the step takes time. A refusal comes back as false
 * with the reason in `why`, and run puts the line number before it. Script::addTo later shifts the
 * events onto the clock of a TouchScript.
 */
#include "platform/input/ScriptFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/fs/FileBytes.h"
#include "platform/input/TouchScript.h"

namespace platform {

namespace {

// The spacing a drag aims for between two moves, in seconds.
constexpr double kFrame = 1.0 / 60;
constexpr double kDefaultHold = 0.1;
constexpr double kDefaultDrag = 0.3;

// '\r' counts as blank because run cuts lines at '\n' alone: the '\r' of a CRLF ending is left on
// the line, and trim takes it off.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The next word of `rest` (taken off it), or empty at the end.
std::string_view nextWord(std::string_view& rest) {
    // Dropping the leading blanks first means an empty word can only stand for an empty rest,
    // which is what ends the argument loop in step.
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// Reads the whole word as a number in [least, most], both ends included. from_chars stops at the
// first character that does not fit, so "1.5s" leaves `end` on the 's' and is refused.
std::optional<double> number(std::string_view word, double least, double most) {
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also accepts "inf" and "nan". A NaN has to be caught here, since both range
    // comparisons below would be false for it.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    if (value < least || value > most) return std::nullopt;
    return value;
}

// Plain ASCII letters, digits and three signs, so no path separator gets through; refusing a
// leading '.' also rules out "." and "..".
bool validMarkName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// A quoted text with its escapes, or nothing with the reason.
std::optional<std::string> quoted(std::string_view rest, std::string& why) {
    std::string out;
    // Relies on the caller having seen the quote at rest[0].
    std::size_t i = 1;  // after the opening quote
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') break;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character leaves i at the size, so it is reported below as a
        // missing closing quote.
        if (++i == rest.size()) break;
        switch (rest[i]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            default:
                why = std::string("unknown escape \\") + rest[i];
                return std::nullopt;
        }
    }
    // Only the break on a closing quote leaves i inside the text: for "ab" in quotes, i stops at 3
    // of 4 characters.
    if (i >= rest.size()) {
        why = "the text has no closing quote";
        return std::nullopt;
    }
    if (!trim(rest.substr(i + 1)).empty()) {
        why = "something follows the closing quote";
        return std::nullopt;
    }
    return out;
}

class Parser {
public:
    // Good for one call per Parser: the clock, the ids and the line count carry on, and script_ is
    // moved out at the end. parseScript makes a new Parser each time.
    std::optional<Script> run(std::string_view text, std::string* error) {
        if (text.size() > kMaxScriptBytes) {
            if (error) *error = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
            return std::nullopt;
        }
        // Nothing after a quit is parsed, so a bad line there raises no error.
        while (!text.empty() && !script_.quits) {
            const std::size_t eol = text.find('\n');
            const std::string_view line = text.substr(0, eol);
            text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
            // Counted before step, blank and comment lines included, so that the number matches
            // what an editor shows.
            ++lineNumber_;
            std::string why;
            if (!step(trim(line), why)) {
                if (error) *error = "line " + std::to_string(lineNumber_) + ": " + why;
                return std::nullopt;
            }
        }
        script_.endTime = now_;
        return std::move(script_);
    }

private:
    bool step(std::string_view line, std::string& why) {
        // '#' opens a comment only at the start of a line: "wait 1 # pause" is a wait with three
        // arguments and is refused.
        if (line.empty() || line.front() == '#') return true;
        std::string_view rest = line;
        const std::string_view verb = nextWord(rest);
        // The two steps with free text are taken before the rest is split into words, which would
        // lose the blanks inside the text.
        if (verb == "text") return typed(trim(rest), why);
        if (verb == "tapText") return tapTarget(ScriptTargetTap::Kind::Text, trim(rest), why);

        std::vector<std::string_view> args;
        for (std::string_view w = nextWord(rest); !w.empty(); w = nextWord(rest)) args.push_back(w);
        if (verb == "wait") return wait(args, why);
        if (verb == "tap") return tap(args, why);
        if (verb == "tapFrame") {
            if (args.size() != 1) return fail(why, "tapFrame takes one frame name");
            return tapTarget(ScriptTargetTap::Kind::Frame, args[0], why);
        }
        if (verb == "drag") return drag(args, why);
        if (verb == "mark") return mark(args, why);
        if (verb == "quit") {
            if (!args.empty()) return fail(why, "quit takes nothing");
            script_.quits = true;
            add(InputEvent::quit());
            return true;
        }
        return fail(why, "unknown step \"" + std::string(verb.substr(0, 32)) +
                             "\" (wait, tap, tapFrame, tapText, drag, text, mark, quit)");
    }

    static bool fail(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }

    // The time goes into the Timed entry only; the event's own time stays 0 until TouchScript::add
    // sets it.
    void add(InputEvent event) { script_.events.push_back({now_, std::move(event)}); }

    // Moves the clock, or leaves it alone and fails when the step would end past the limit. Ending
    // exactly on the limit is allowed.
    bool advance(double seconds, std::string& why) {
        if (now_ + seconds > kMaxScriptSeconds) {
            return fail(why, "the script runs longer than " + std::to_string(int(kMaxScriptSeconds)) + " s");
        }
        now_ += seconds;
        return true;
    }

    bool point(std::string_view x, std::string_view y, float& px, float& py, std::string& why) {
        const auto fx = number(x, -kMaxScriptCoordinate, kMaxScriptCoordinate);
        const auto fy = number(y, -kMaxScriptCoordinate, kMaxScriptCoordinate);
        if (!fx || !fy) return fail(why, "a position is two numbers within +-" + std::to_string(int(kMaxScriptCoordinate)));
        px = static_cast<float>(*fx);
        py = static_cast<float>(*fy);
        return true;
    }

    bool seconds(std::string_view word, double& out, std::string& why) {
        const auto value = number(word, 0, kMaxScriptSeconds);
        if (!value) return fail(why, "a time is a number of seconds from 0 to " + std::to_string(int(kMaxScriptSeconds)));
        out = *value;
        return true;
    }

    bool wait(const std::vector<std::string_view>& args, std::string& why) {
        double s = 0;
        if (args.size() != 1) return fail(why, "wait takes one number of seconds");
        return seconds(args[0], s, why) && advance(s, why);
    }

    bool tap(const std::vector<std::string_view>& args, std::string& why) {
        if (args.size() != 2 && args.size() != 3) return fail(why, "tap takes X Y [HOLD]");
        float x = 0, y = 0;
        double hold = kDefaultHold;
        if (!point(args[0], args[1], x, y, why)) return false;
        if (args.size() == 3 && !seconds(args[2], hold, why)) return false;
        const int id = nextId_++;
        // Both events carry the same id, and advance between them sets the hold apart. With a hold
        // of 0 they share one time, and their order in the list keeps Began first.
        add(InputEvent::touch(TouchPhase::Began, id, x, y));
        if (!advance(hold, why)) return false;
        add(InputEvent::touch(TouchPhase::Ended, id, x, y));
        return true;
    }

    bool drag(const std::vector<std::string_view>& args, std::string& why) {
        if (args.size() != 4 && args.size() != 5) return fail(why, "drag takes X1 Y1 X2 Y2 [SECONDS]");
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double duration = kDefaultDrag;
        if (!point(args[0], args[1], x1, y1, why) || !point(args[2], args[3], x2, y2, why)) return false;
        if (args.size() == 5 && !seconds(args[4], duration, why)) return false;
        // Bounds what a single line can add to about 3600 moves.
        if (duration > 60) return fail(why, "a drag lasts at most 60 s");
        const int id = nextId_++;
        add(InputEvent::touch(TouchPhase::Began, id, x1, y1));
        // One move a frame, the last one on the end point.
        const int steps = std::max(1, static_cast<int>(std::ceil(duration / kFrame)));
        // The loop borrows now_ as the time stamp for add. Each time is worked out from `start`,
        // not summed, so rounding does not pile up. A drag of 0.02 s gives ceil(1.2) = 2 moves,
        // 0.01 s and 0.02 s after the start.
        const double start = now_;
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            now_ = start + duration * i / steps;
            add(InputEvent::touch(TouchPhase::Moved, id, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f));
        }
        // Put back so that advance counts the duration once and checks it against the limit.
        now_ = start;
        if (!advance(duration, why)) return false;
        add(InputEvent::touch(TouchPhase::Ended, id, x2, y2));
        return true;
    }

    // The text of a step: the rest of the line, or a quoted text.
    static std::optional<std::string> textOf(std::string_view rest, const char* verb, std::string& why) {
        if (rest.empty()) {
            why = std::string(verb) + " needs the text";
            return std::nullopt;
        }
        // Escapes are decoded only in the quoted form; a bare text keeps its backslashes. A quoted
        // empty text passes, while a missing one was refused above.
        std::optional<std::string> text = rest.front() == '"' ? quoted(rest, why) : std::string(rest);
        if (text && text->size() > kMaxScriptTextBytes) {
            why = "a text is at most " + std::to_string(kMaxScriptTextBytes) + " bytes";
            return std::nullopt;
        }
        return text;
    }

    bool typed(std::string_view rest, std::string& why) {
        std::optional<std::string> text = textOf(rest, "text", why);
        if (!text) return false;
        add(InputEvent::textInput(TextAction::Commit, std::move(*text)));
        return true;
    }

    bool tapTarget(ScriptTargetTap::Kind kind, std::string_view rest, std::string& why) {
        std::optional<std::string> what = textOf(rest, kind == ScriptTargetTap::Kind::Frame ? "tapFrame" : "tapText", why);
        if (!what) return false;
        // Stamped before the clock moves, so the time is when the finger lands. The id comes from
        // the same counter as those of tap and drag, so no two touches of a script share one.
        script_.targetTaps.push_back({now_, kDefaultHold, kind, std::move(*what), nextId_++, lineNumber_});
        return advance(kDefaultHold, why);
    }

    bool mark(const std::vector<std::string_view>& args, std::string& why) {
        if (args.size() != 1 || !validMarkName(args[0])) {
            return fail(why, "mark takes one name of letters, digits, '-', '_' and '.' (not starting with '.')");
        }
        script_.marks.push_back({now_, std::string(args[0])});
        return true;
    }

    Script script_;
    double now_ = 0;
    int nextId_ = 1;
    int lineNumber_ = 0;
};

}  // namespace

// An event at 1.5 s with `start` 10 is queued for 11.5 s. Marks and target taps are not queued
// here and keep times counted from the script's start.
void Script::addTo(TouchScript& touches, double start) const {
    for (const Timed& timed : events) touches.add(start + timed.time, timed.event);
}

std::optional<Script> parseScript(std::string_view text, std::string* error) { return Parser().run(text, error); }

std::optional<Script> readScript(const std::string& path, std::string* error) {
    // One byte past the limit tells a script that is too long.
    std::vector<std::uint8_t> bytes;
    if (!readFileHead(path, kMaxScriptBytes + 1, bytes)) {
        if (error) *error = "cannot read " + path + " (a script is a regular file)";
        return std::nullopt;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string why;
    auto script = parseScript(text, &why);
    if (!script && error) *error = path + ": " + why;
    return script;
}

}  // namespace platform
