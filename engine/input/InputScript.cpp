/*
 * Turns a text of timed input events into a list ordered by frame. Load reads the file and hands
 * its body to Parse, which cuts it into lines, strips comments, splits each line into three tokens
 * and lets the control name decide how the third is read. The first bad line rejects the whole
 * script, so a caller gets a complete script or nothing. Parse reports through its error string,
 * and Load writes that to the log.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/OutsideFile.h"

namespace kestrix::engine {
namespace {

constexpr OutsideFileKind kScriptFile{"input script", 16u << 20};

// Counting '\r' as blank lets files with Windows line ends parse; '\n' is missing because Parse
// already splits on it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits on blanks; more than four tokens is already an error, so stop there.
int Tokenize(std::string_view line, std::string_view (&out)[4]) {
    int n = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        // Trailing blanks end here, without producing an empty token.
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        // Returning before the write keeps a fifth token out of the four-element array.
        if (n == 4) return 5;
        out[n++] = line.substr(start, i - start);
    }
    return n;
}

bool ParseFrame(std::string_view s, int64_t& frame) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, frame);
    // Requiring p == end rejects "12x", where parsing stops early. "-1" parses but fails the sign
    // test, and a number too big for int64_t sets ec.
    return ec == std::errc() && p == end && frame >= 0;
}

// One leading plus is dropped, so "+0.5" reads as 0.5, while "+-1" keeps its plus and fails.
bool ParseValue(std::string_view s, float& value) {
    // Strict: the whole token is the number. from_chars takes no leading '+'.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    // from_chars accepts "inf" and "nan", so the finite test is needed.
    return ec == std::errc() && p == end && std::isfinite(value);
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName, std::string* error) {
    InputScript script;
    auto fail = [&](size_t lineNo, const std::string& why) -> std::optional<InputScript> {
        if (error != nullptr) *error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    size_t lineNo = 0;
    size_t pos = 0;
    // pos equal to the size still gets a pass, which handles empty text or the empty piece after a
    // final newline. A last line without a newline moves pos to size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Cutting the comment before splitting leaves a comment-only line with no tokens, so it is
        // skipped like a blank one. Both still count in lineNo, keeping error positions true to
        // the file.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::string_view tok[4];
        int n = Tokenize(line, tok);
        if (n == 0) continue;
        if (n != 3) return fail(lineNo, "expected \"frame control down|up\" or \"frame axis value\"");
        InputScriptEvent ev;
        if (!ParseFrame(tok[0], ev.frame)) return fail(lineNo, "bad frame number \"" + std::string(tok[0]) + "\"");
        // Names are looked up as axis, then button, then menu signal; the first match wins and
        // decides whether the third token is a number or down/up.
        if (auto axis = AxisFromName(tok[1])) {
            ev.kind = InputScriptEvent::Kind::Axis;
            ev.index = static_cast<uint8_t>(*axis);
            if (!ParseValue(tok[2], ev.value)) return fail(lineNo, "bad axis value \"" + std::string(tok[2]) + "\"");
            // Values out of range are refused, not clamped, so a typo such as 10 for 1.0 is
            // reported.
            if (ev.value < -1.0f || ev.value > 1.0f) {
                return fail(lineNo, "axis value " + std::string(tok[2]) + " outside -1..1");
            }
        } else {
            if (auto button = ButtonFromName(tok[1])) {
                ev.kind = InputScriptEvent::Kind::Button;
                ev.index = static_cast<uint8_t>(*button);
            } else if (auto menu = MenuSignalFromName(tok[1])) {
                ev.kind = InputScriptEvent::Kind::Menu;
                ev.index = static_cast<uint8_t>(*menu);
            } else {
                return fail(lineNo, "unknown control \"" + std::string(tok[1]) + "\"");
            }
            if (tok[2] == "down") {
                ev.down = true;
            } else if (tok[2] == "up") {
                ev.down = false;
            } else {
                return fail(lineNo, "expected down or up, got \"" + std::string(tok[2]) + "\"");
            }
        }
        script.events_.push_back(ev);
    }
    // Lines may come in any frame order. The sort must be stable so that events of one frame keep
    // their file order: a down followed by an up in frame 10 stays that way round.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file) {
    std::string body;
    std::string error;
    switch (ReadOutsideFile(file, kScriptFile, body, error)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing:
            Log::Error("input script %s: no such file", file.string().c_str());
            return std::nullopt;
        case ReadResult::TooLarge:
        case ReadResult::Failed: Log::Error("%s", error.c_str()); return std::nullopt;
    }
    // The path goes in as the name, so messages start with path and line number. An empty file is
    // a valid script with no events.
    auto script = Parse(body, file.string(), &error);
    if (!script) Log::Error("input script %s; script not used", error.c_str());
    return script;
}

}  // namespace kestrix::engine
