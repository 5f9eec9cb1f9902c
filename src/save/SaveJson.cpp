/*
 * Parses saved JSON only after checking its size and then its bracket depth, so the library's
 * parser never sees a document past either limit. Parser exceptions become false with a reason.
 */
#include "save/SaveJson.h"

namespace kestrix {
namespace {

// Nesting depth of `text`, counting brackets outside strings; stops once past `limit`.
int DepthOf(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        // Brackets inside strings don't count: {"a":"[["} has depth 1. The escape flag keeps \"
        // from ending a string early.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}

}  // namespace

bool ParseSaveJson(std::string_view text, nlohmann::ordered_json& out, std::string& problem) {
    if (text.size() > kMaxSaveDocumentBytes) {
        problem = "larger than " + std::to_string(kMaxSaveDocumentBytes) + " bytes";
        return false;
    }
    if (DepthOf(text, kMaxSaveDocumentDepth) > kMaxSaveDocumentDepth) {
        problem = "nested deeper than " + std::to_string(kMaxSaveDocumentDepth) + " levels";
        return false;
    }
    try {
        // `out` is assigned only once parsing succeeds; empty text throws as well and leaves it
        // unchanged.
        out = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
        return false;
    }
    return true;
}

}  // namespace kestrix
