/*
 * Turns problems found while a record is read into log lines, and supplies the number and text
 * conversions used when one is written. Mistyped values, failed checks and clamped values all end
 * in one reporting function, which joins the context, the field's path and the problem, logs the
 * line and counts it in the shared ReadScope. A strict read succeeds only if that count is still
 * zero at the end, so a problem that bypassed it would go unnoticed.
 */
#include "engine/resources/Records.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace kestrix::engine::records_detail {
namespace {

// Nodes link from the innermost field outward, so the chain is collected first and printed in
// reverse: damage, index 2, moves becomes "moves[2].damage". A dot precedes a name only when text
// already exists.
std::string PathText(const FieldPath* path) {
    std::vector<const FieldPath*> chain;
    for (const FieldPath* p = path; p != nullptr; p = p->parent) chain.push_back(p);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const FieldPath& p = **it;
        if (p.isIndex) {
            text += '[';
            text += std::to_string(p.index);
            text += ']';
        } else {
            if (!text.empty()) text += '.';
            text.append(p.name);
        }
    }
    return text;
}

void Report(const ReadScope& scope, const FieldPath* path, std::string_view problem) {
    const std::string context(scope.context.empty() ? std::string_view("record") : scope.context);
    const std::string message(problem);
    const std::string line =
        path == nullptr ? context + ": " + message : context + ": field '" + PathText(path) + "' " + message;
    Log::Warning("%s", line.c_str());
    // The count is mutable, so it advances through a const scope. Only the problem that finds it
    // at 0 is copied out; later ones are just logged and counted.
    if (scope.problems++ == 0 && scope.firstProblem != nullptr) *scope.firstProblem = line;
}

}  // namespace

void ReportMistyped(const ReadScope& scope, const FieldPath* path, std::string_view expected, std::string_view got) {
    std::string problem = "expected ";
    problem.append(expected);
    problem += ", got ";
    problem.append(got);
    Report(scope, path, problem);
}

void ReportProblem(const ReadScope& scope, const FieldPath* path, std::string_view problem) {
    Report(scope, path, problem);
}

double FloatForJson(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    // The shortest text that reads back as this float ("0.1", not
    // "0.10000000149011612"), as long as it survives the trip through double.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0.0;
    const auto read = std::from_chars(text, written.ptr, shortest);
    // Parsing the digits as a double and narrowing can round twice, so the short form is used only
    // if it gives back exactly `value`; otherwise the plain widening, always exact, is returned.
    if (written.ec == std::errc() && read.ec == std::errc() && static_cast<float>(shortest) == value) return shortest;
    return static_cast<double>(value);
}

std::string DumpCompact(const nlohmann::ordered_json& json) {
    try {
        // dump() throws type_error on invalid UTF-8. The retry keeps indent -1, so the output
        // stays compact.
        return json.dump();
    } catch (const nlohmann::json::type_error& e) {
        Log::Warning("Records: text that is not valid UTF-8 written with U+FFFD in its place (%s)", e.what());
        return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace kestrix::engine::records_detail

namespace kestrix::engine {

void RecordCheck::Require(bool ok, const char* field, std::string_view problem) {
    if (ok) return;
    // This node lives only for the call, which suffices because the path becomes text before
    // Report returns.
    const records_detail::FieldPath at{path_, field, 0, false};
    records_detail::ReportProblem(scope_, &at, problem);
}

std::string RecordCheck::FloatText(float v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("?");
}

std::string RecordCheck::FloatText(double v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("?");
}

void RecordCheck::ReportClamped(const char* field, const std::string& was, const std::string& lo,
                                const std::string& hi) {
    const records_detail::FieldPath at{path_, field, 0, false};
    // For 1200 against 0..999 this reads "= 1200 is outside 0..999, clamped". Clamp has already
    // overwritten the field, hence the old value arrives as text.
    records_detail::ReportProblem(scope_, &at,
                                  "= " + was + " is outside " + lo + ".." + hi + (scope_.strict ? "" : ", clamped"));
}

void RecordCheck::ReportReplaced(const char* field, const std::string& was, const std::string& lo,
                                 const std::string& hi, const std::string& now) {
    const records_detail::FieldPath at{path_, field, 0, false};
    records_detail::ReportProblem(scope_, &at,
                                  "= " + was + " is outside " + lo + ".." + hi +
                                      (scope_.strict ? "" : ", read as " + now));
}

}  // namespace kestrix::engine
