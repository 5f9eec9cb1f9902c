/*
 * Turns skeleton JSON into immutable, shareable SkeletonData, and also holds its name lookups,
 * curve evaluation and a process-wide cache. Load checks the cache, reads the document and hands
 * it to Parse, which runs a SkeletonParser over it section by section; later sections refer to
 * earlier ones by index, so their order is fixed. Any rule the data breaks throws a ParseError
 * that Parse turns into a null result and a message, so callers see a complete skeleton or none.
 * Attachment names are interned to ids shared by slots, skins and animations, with -1 standing for
 * no attachment.
 */
#include "engine/skeleton/SkeletonData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/resources/NumberCast.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/ShapeMesh.h"

namespace kestrix::engine {

using nlohmann::json;

// ---------------------------------------------------------------- lookups

const AttachmentData* SkinData::Find(int slot, int nameId) const {
    // Slot -1 and slots past the end of the table both count as having no attachment. The sign
    // test comes first because the cast would turn a negative slot into a huge index.
    if (slot < 0 || static_cast<size_t>(slot) >= attachments.size()) return nullptr;
    for (const Entry& e : attachments[static_cast<size_t>(slot)]) {
        // The pointer refers to storage inside this skin, so it is good only while the skeleton
        // data that owns the skin is alive. A linear scan is used, and the first entry with a
        // matching id wins.
        if (e.name == nameId) return &e.attachment;
    }
    return nullptr;
}

// Linear search returning the index stored in the bone, or -1. The parser calls this while bones_
// is still being filled, so at that time it sees only the bones read so far; the duplicate and
// parent checks depend on that.
int SkeletonData::FindBone(std::string_view name) const {
    for (const BoneData& b : bones_) {
        if (b.name == name) return b.index;
    }
    return -1;
}
// Returns -1 for an unknown name, which the parser turns into an error wherever a skin or timeline
// refers to a slot.
int SkeletonData::FindSlot(std::string_view name) const {
    for (const SlotData& s : slots_) {
        if (s.name == name) return s.index;
    }
    return -1;
}
// Returns null when no skin matches. The pointer goes into skins_, so growing that vector
// invalidates it; after parsing the data is const and the pointer stays good for the data's
// lifetime.
const SkinData* SkeletonData::FindSkin(std::string_view name) const {
    for (const SkinData& s : skins_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}
const AnimationData* SkeletonData::FindAnimation(std::string_view name) const {
    for (const AnimationData& a : animations_) {
        if (a.name == name) return &a;
    }
    return nullptr;
}
// An event has no stored index: its position in events_ is its id, and the event keys of
// animations keep that number.
int SkeletonData::FindEvent(std::string_view name) const {
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}
// The position in attachmentNames_ is the id. Names are only appended during parsing, so an id
// handed out early never changes its meaning.
int SkeletonData::FindAttachmentName(std::string_view name) const {
    for (size_t i = 0; i < attachmentNames_.size(); ++i) {
        if (attachmentNames_[i] == name) return static_cast<int>(i);
    }
    return -1;
}
// Returns a reference for every id, including -1. Ids out of range share one static empty string,
// so the caller never holds a reference to a temporary.
const std::string& SkeletonData::AttachmentName(int id) const {
    static const std::string kNone;
    if (id < 0 || static_cast<size_t>(id) >= attachmentNames_.size()) return kNone;
    return attachmentNames_[static_cast<size_t>(id)];
}

// ---------------------------------------------------------------- curves

float Curve::Evaluate(float t) const {
    // Progress outside 0..1 is pinned to the ends, so a linear or bezier curve gives exactly its
    // start or near its end value there, and the bisection below always has its answer inside the
    // starting interval.
    t = Mathf::Clamp01(t);
    switch (type) {
        case Type::Linear: return t;
        // Stepped reports no progress even at t = 1, so the value of the key that starts the
        // segment holds until another key takes over.
        case Type::Stepped: return 0.0f;
        case Type::Bezier: break;
    }
    // Cubic bezier from (0,0) to (1,1): solve x(s) = t by bisection (x is
    // monotonic because the control x values are kept in 0..1), then read y(s).
    auto bez = [](float p1, float p2, float s) {
        // One coordinate of the bezier. The end points 0 and 1 are fixed, so the term for 0
        // vanishes and the term for 1 is just s cubed.
        float u = 1.0f - s;
        return 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s;
    };
    // Each pass halves the interval, so 24 passes leave a width of about 6e-8, near the precision
    // of a float. Example: with [0, 0, 0, 1] and t = 0.125, x(s) is s cubed, the search closes in
    // on s = 0.5, and y = 3 * 0.5 * 0.25 * 1 + 0.125 = 0.5.
    float lo = 0.0f, hi = 1.0f, s = t;
    for (int i = 0; i < 24; ++i) {
        s = 0.5f * (lo + hi);
        float x = bez(cx1, cx2, s);
        if (x < t) {
            lo = s;
        } else {
            hi = s;
        }
    }
    s = 0.5f * (lo + hi);
    return bez(cy1, cy2, s);
}

// ---------------------------------------------------------------- parsing

struct ParseError {
    // Names the offending element, such as the bone or skin, since this text is all the caller
    // gets to find the mistake.
    std::string message;
};

namespace {

// Every number of a skeleton is a coordinate, size, angle, scale or curve value; authored ones stay
// within a few hundred. Far larger ones only overflow later sums and point counts.
constexpr double kMaxNumber = 100000.0;
// Key times and durations, in seconds.
constexpr double kMaxTime = 3600.0;

// Nine significant digits are enough to tell any two floats apart, and such text, with sign and
// exponent, fits well within the buffer.
std::string NumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

}  // namespace

// Fills the SkeletonData it refers to in place and must not outlive it. Its methods report trouble
// only through Fail, which never returns, so code after a failed check can rely on the condition
// having held.
struct SkeletonParser {
    SkeletonData& out;

    [[noreturn]] static void Fail(std::string message) { throw ParseError{std::move(message)}; }

    // A number within +-kMaxNumber (read as a double first: a float cannot hold every JSON number).
    static float Bounded(const json& v, const std::string& what, double lo = -kMaxNumber, double hi = kMaxNumber) {
        // The checks run in this order for a reason: get would throw a less helpful error on a
        // non-number, and a NaN compares false with both limits, so the range test alone would let
        // it through.
        if (!v.is_number()) Fail(what + " must be a number");
        const double d = v.get<double>();
        if (!std::isfinite(d)) Fail(what + " is not finite");
        if (d < lo || d > hi)
            Fail(what + " = " + NumberText(d) + " is outside " + NumberText(lo) + ".." + NumberText(hi));
        return static_cast<float>(d);
    }
    // A missing key and an explicit null both give the fallback. The fallback itself is not range
    // checked.
    static float Num(const json& j, const char* key, float fallback) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return fallback;
        return Bounded(*it, std::string("\"") + key + "\"");
    }
    // Works like Num with the tighter limit for seconds. Negative values down to the limit pass
    // here; the callers reject them with a message that names the animation.
    static float Time(const json& j, const char* key, float fallback) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return fallback;
        return Bounded(*it, std::string("\"") + key + "\"", -kMaxTime, kMaxTime);
    }
    // A whole number that an int holds.
    static int Int(const json& j, const char* key, int fallback) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return fallback;
        const std::string what = std::string("\"") + key + "\"";
        if (!it->is_number()) Fail(what + " must be a number");
        const double d = it->get<double>();
        // Range and wholeness are tested on the double, which holds every 32-bit integer exactly,
        // because casting an out-of-range double to int is undefined. So 3 and 3.0 both give 3,
        // while 3.5 and 3000000000 fail.
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            Fail(what + " = " + it->dump() + " is not a whole number within 32 bits");
        return static_cast<int>(d);
    }
    // Missing and null both come back as an empty string, which callers treat as "not given". Any
    // other type is an error rather than being converted.
    static std::string Str(const json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return {};
        if (!it->is_string()) Fail(std::string("\"") + key + "\" must be a string");
        return it->get<std::string>();
    }
    static Color ParseColor(const json& j, const std::string& where) {
        if (j.is_string()) {
            Color c;
            if (!Color::FromHex(j.get<std::string>().c_str(), c))
                Fail(where + ": bad colour \"" + j.get<std::string>() + "\"");
            return c;
        }
        if (j.is_object()) {
            // A channel left out counts as 1, so {"r": 0.5} means half red with full green, blue
            // and alpha.
            return {Num(j, "r", 1.0f), Num(j, "g", 1.0f), Num(j, "b", 1.0f), Num(j, "a", 1.0f)};
        }
        Fail(where + ": a colour is \"#rrggbb[aa]\" or {r,g,b,a}");
    }
    // Only a missing or null colour falls back; one that is present but malformed still fails the
    // whole parse.
    static Color ColorOr(const json& j, const char* key, Color fallback, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return fallback;
        return ParseColor(*it, where);
    }
    static std::vector<Vector2> Points(const json& j, const char* key, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array()) Fail(where + ": \"" + key + "\" must be an array");
        // The even count is what makes reading i + 1 in the loop below valid. A flat list [0, 0,
        // 4, 0, 4, 3] becomes the points (0,0), (4,0), (4,3).
        if (it->size() % 2 != 0) Fail(where + ": \"" + key + "\" needs x,y pairs");
        std::vector<Vector2> pts;
        pts.reserve(it->size() / 2);
        for (size_t i = 0; i < it->size(); i += 2) {
            const json& x = (*it)[i];
            const json& y = (*it)[i + 1];
            if (!x.is_number() || !y.is_number()) Fail(where + ": \"" + key + "\" holds a non-number");
            // The index in the message is that of the x value in the flat list, not the point
            // number; both coordinates of a pair report the same one.
            const std::string what = where + ": \"" + key + "\"[" + std::to_string(i) + "]";
            pts.push_back({Bounded(x, what), Bounded(y, what)});
        }
        return pts;
    }

    // Gives the same id to the same name wherever it appears, so a slot default, a skin entry and
    // an attachment key can be matched by comparing integers. A name may be interned without any
    // skin providing it; SkinData::Find then returns null.
    int InternAttachmentName(const std::string& name) {
        int id = out.FindAttachmentName(name);
        if (id >= 0) return id;
        out.attachmentNames_.push_back(name);
        return static_cast<int>(out.attachmentNames_.size() - 1);
    }

    void ParseBones(const json& doc) {
        auto it = doc.find("bones");
        if (it == doc.end() || !it->is_array() || it->empty()) Fail("\"bones\" must be a non-empty array");
        for (const json& b : *it) {
            BoneData bd;
            bd.name = Str(b, "name");
            if (bd.name.empty()) Fail("a bone has no name");
            // The bone joins the list only at the end of the loop body, so this lookup can find
            // only earlier bones.
            if (out.FindBone(bd.name) >= 0) Fail("bone \"" + bd.name + "\" is defined twice");
            std::string parent = Str(b, "parent");
            // A parent must already be in the list, so its index is always lower than the child's.
            // That rules out cycles and a bone being its own parent, and lets a single pass in
            // index order handle parents before children.
            if (!parent.empty()) {
                bd.parent = out.FindBone(parent);
                if (bd.parent < 0) Fail("bone \"" + bd.name + "\": parent \"" + parent + "\" must be listed before it");
            }
            bd.x = Num(b, "x", 0);
            bd.y = Num(b, "y", 0);
            bd.rotation = Num(b, "rotation", 0);
            // Scale defaults to 1, unlike the other numbers, because a default of 0 would collapse
            // the bone and everything attached to it.
            bd.scaleX = Num(b, "scaleX", 1);
            bd.scaleY = Num(b, "scaleY", 1);
            bd.length = Num(b, "length", 0);
            // Equals the position the bone is about to take in bones_, which is what FindBone
            // returns and slots and timelines store.
            bd.index = static_cast<int>(out.bones_.size());
            out.bones_.push_back(std::move(bd));
        }
    }

    static SlotBlend ParseBlend(const std::string& s, const std::string& where) {
        // No blend given means normal. An unknown word fails instead of quietly drawing as normal.
        if (s.empty() || s == "normal") return SlotBlend::Normal;
        if (s == "additive") return SlotBlend::Additive;
        if (s == "multiply") return SlotBlend::Multiply;
        Fail(where + ": unknown blend \"" + s + "\"");
    }

    void ParseSlots(const json& doc) {
        auto it = doc.find("slots");
        // Slots are optional, while bones are not: a document without this section simply gives a
        // skeleton with none.
        if (it == doc.end()) return;
        if (!it->is_array()) Fail("\"slots\" must be an array");
        for (const json& s : *it) {
            SlotData sd;
            sd.name = Str(s, "name");
            if (sd.name.empty()) Fail("a slot has no name");
            if (out.FindSlot(sd.name) >= 0) Fail("slot \"" + sd.name + "\" is defined twice");
            std::string bone = Str(s, "bone");
            // A slot without a bone ends up here too: the empty name matches nothing, since
            // ParseBones refuses nameless bones.
            sd.bone = out.FindBone(bone);
            if (sd.bone < 0) Fail("slot \"" + sd.name + "\": unknown bone \"" + bone + "\"");
            sd.color = ColorOr(s, "color", Color::White(), "slot \"" + sd.name + "\"");
            std::string att = Str(s, "attachment");
            // An empty name is stored as -1 instead of being interned, so the slot starts with
            // nothing shown.
            sd.attachment = att.empty() ? -1 : InternAttachmentName(att);
            sd.blend = ParseBlend(Str(s, "blend"), "slot \"" + sd.name + "\"");
            sd.index = static_cast<int>(out.slots_.size());
            out.slots_.push_back(std::move(sd));
        }
    }

    // The optional x, y, rotation of a mesh, polygon or capsule place it on its bone.
    static void Place(std::vector<Vector2>& pts, const json& a) {
        // Rotates first and then shifts, so the rotation turns around the shape's own origin.
        // Example: x = 10, y = 0, rotation = 90 takes the point (2, 0) to (10, 2). With all three
        // at zero the points are left exactly as authored.
        float ox = Num(a, "x", 0), oy = Num(a, "y", 0), rot = Num(a, "rotation", 0);
        if (ox == 0 && oy == 0 && rot == 0) return;
        float c = std::cos(rot * kDeg2Rad), s = std::sin(rot * kDeg2Rad);
        for (Vector2& p : pts) p = {ox + p.x * c - p.y * s, oy + p.x * s + p.y * c};
    }

    // Reads one attachment into vertices plus index triples. Meshes and groups of shapes return
    // early with their own data; the other types build an outline that the shared code at the end
    // validates and triangulates. extraGrow carries the growth of an enclosing "shapes" group, and
    // nested marks such a piece.
    static AttachmentData ParseAttachment(const std::string& name, const json& a, const std::string& where,
                                          float extraGrow = 0.0f, bool nested = false) {
        if (!a.is_object()) Fail(where + ": an attachment must be an object");
        AttachmentData ad;
        ad.name = name;
        std::string type = Str(a, "type");
        ad.color = ColorOr(a, "color", Color::White(), where);
        // Growth adds up: a group with grow 1 that holds a circle with grow 0.5 enlarges that
        // circle's radius by 1.5.
        float grow = Num(a, "grow", 0) + extraGrow;
        if (type == "shapes") {
            // Several shapes as one mesh: a part built from simple convex pieces.
            if (nested) Fail(where + ": \"shapes\" cannot nest");
            ad.kind = AttachmentData::Kind::Shapes;
            auto list = a.find("shapes");
            if (list == a.end() || !list->is_array() || list->empty())
                Fail(where + ": \"shapes\" must be a non-empty array");
            for (const json& sub : *list) {
                // A mesh brings its own texture and uvs, and the merge below carries over only
                // vertices and triangles.
                if (Str(sub, "type") == "mesh") Fail(where + ": a mesh cannot be one of \"shapes\"");
                AttachmentData piece = ParseAttachment(name, sub, where, grow, true);
                // Tested before anything is appended, so that each rebased index still fits in 16
                // bits.
                if (ad.vertices.size() + piece.vertices.size() > 65535) Fail(where + ": too many points");
                // A piece numbers its vertices from 0, so its indices are moved past those already
                // merged. After a first piece of 4 points, the second piece's triangle 0, 1, 2
                // becomes 4, 5, 6. The piece's own colour is not kept; the group's colour applies
                // to all.
                auto base = static_cast<uint16_t>(ad.vertices.size());
                ad.vertices.insert(ad.vertices.end(), piece.vertices.begin(), piece.vertices.end());
                for (uint16_t t : piece.triangles) ad.triangles.push_back(static_cast<uint16_t>(base + t));
            }
            return ad;
        }
        const int segments = SaturatingCast<int>(Num(a, "segments", 0));
        std::vector<Vector2> outline;
        bool convex = true;
        if (type == "mesh") {
            ad.kind = AttachmentData::Kind::Mesh;
            ad.texture = Str(a, "texture");
            if (ad.texture.empty()) Fail(where + ": a mesh needs \"texture\"");
            ad.vertices = Points(a, "vertices", where);
            ad.uvs = Points(a, "uvs", where);
            // Uvs and vertices are matched by position, so every vertex needs exactly one uv.
            if (ad.uvs.size() != ad.vertices.size()) Fail(where + ": \"uvs\" and \"vertices\" differ in count");
            if (ad.vertices.size() > 65535) Fail(where + ": too many vertices");
            auto t = a.find("triangles");
            if (t == a.end() || !t->is_array() || t->empty() || t->size() % 3 != 0)
                Fail(where + ": \"triangles\" must hold index triples");
            for (const json& i : *t) {
                if (!i.is_number_integer()) Fail(where + ": a triangle index is not an integer");
                long long v = i.get<long long>();
                // Checked at full width before the narrowing cast below; otherwise 65536 would
                // wrap to 0 and pass as a valid index.
                if (v < 0 || static_cast<size_t>(v) >= ad.vertices.size())
                    Fail(where + ": triangle index out of range");
                ad.triangles.push_back(static_cast<uint16_t>(v));
            }
            // Only positions move; the uvs stay tied to the texture.
            Place(ad.vertices, a);
            return ad;
        }
        if (type == "polygon") {
            ad.kind = AttachmentData::Kind::Polygon;
            outline = Points(a, "points", where);
            // An authored polygon may be concave, so it goes through the crossing test, outline
            // growth and general triangulation below, which the generated shapes skip.
            convex = false;
            Place(outline, a);
        } else if (type == "circle" || type == "ellipse") {
            ad.kind = type == "circle" ? AttachmentData::Kind::Circle : AttachmentData::Kind::Ellipse;
            float rx = type == "circle" ? Num(a, "radius", 0) : Num(a, "rx", 0);
            float ry = type == "circle" ? rx : Num(a, "ry", 0);
            // Growth goes into the radii before the outline is built, so the result is still a
            // true circle or ellipse. A negative grow can use up the radius, which is why the
            // check comes after.
            rx += grow;
            ry += grow;
            if (rx <= 0 || ry <= 0) Fail(where + ": radius must be positive");
            // Position and rotation are given to the generator here, so Place must not be called
            // for this type or for a round box: the shape would be moved twice.
            shape::Ellipse({Num(a, "x", 0), Num(a, "y", 0)}, rx, ry, Num(a, "rotation", 0), segments, outline);
        } else if (type == "roundbox") {
            ad.kind = AttachmentData::Kind::RoundBox;
            // Growth counts twice because it applies on both sides: width 10 with grow 1 becomes
            // 12.
            float w = Num(a, "width", 0) + 2 * grow, h = Num(a, "height", 0) + 2 * grow;
            if (w <= 0 || h <= 0) Fail(where + ": width and height must be positive");
            float r = Num(a, "radius", 0);
            // The corner radius grows along with the box, but a radius of 0 stays 0, so a box
            // authored with square corners keeps them when grown.
            shape::RoundBox({Num(a, "x", 0), Num(a, "y", 0)}, w, h, r > 0 ? r + grow : 0, Num(a, "rotation", 0),
                            segments, outline);
        } else if (type == "capsule") {
            ad.kind = AttachmentData::Kind::Capsule;
            float r = Num(a, "radius", 0);
            // "radius" serves as the default for both ends, so a uniform capsule needs one number
            // and a tapered one may override either end.
            float r1 = Num(a, "radius1", r) + grow, r2 = Num(a, "radius2", r) + grow;
            if (r1 <= 0 || r2 <= 0) Fail(where + ": capsule radii must be positive");
            shape::Capsule({Num(a, "x1", 0), Num(a, "y1", 0)}, r1, {Num(a, "x2", 0), Num(a, "y2", 0)}, r2, segments,
                           outline);
            // The end points x1, y1 and x2, y2 lie in the capsule's own space; x, y and rotation
            // then place the finished outline, as for a polygon.
            Place(outline, a);
        } else {
            Fail(where + ": unknown attachment type \"" + type + "\"");
        }
        if (!shape::Normalize(outline)) Fail(where + ": the shape has no area");
        if (!convex && !shape::IsSimple(outline)) Fail(where + ": the polygon crosses itself");
        // Only polygons are grown here; the other shapes already took their growth into radii or
        // sizes, and growing them again would count it twice.
        if (!convex && grow != 0) shape::Grow(outline, grow);
        // Counted after growing, on the final outline, because its points are what the 16-bit
        // triangle indices refer to.
        if (outline.size() > 65535) Fail(where + ": too many points");
        if (convex) {
            // A convex outline can be cut into a fan from its point count alone. A polygon needs
            // its real coordinates, and failure there is reported as a crossing, which also covers
            // an outline that passed the earlier test but was then grown.
            shape::Fan(outline.size(), ad.triangles);
        } else if (!shape::Triangulate(outline, ad.triangles)) {
            Fail(where + ": the polygon crosses itself");
        }
        // Moved last, since the triangulation above reads the outline. The indices refer to the
        // points in this order, so nothing may reorder them afterwards.
        ad.vertices = std::move(outline);
        return ad;
    }

    void ParseSkins(const json& doc) {
        // Both tables in a skin are indexed by slot and sized once here, so every slot must have
        // been parsed before this point.
        size_t slotCount = out.slots_.size();
        auto makeSkin = [&](std::string name) {
            SkinData s;
            s.name = std::move(name);
            s.attachments.resize(slotCount);
            s.slotColors.resize(slotCount);
            return s;
        };
        // The default skin always exists and is always first, even when the document has no
        // "skins" at all.
        out.skins_.push_back(makeSkin("default"));
        bool sawDefault = false;
        auto it = doc.find("skins");
        if (it == doc.end()) return;
        if (!it->is_array()) Fail("\"skins\" must be an array");
        for (const json& sj : *it) {
            std::string name = Str(sj, "name");
            if (name.empty()) Fail("a skin has no name");
            SkinData* skin = nullptr;
            if (name == "default") {
                // FindSkin would always find the default skin created above, so a separate flag
                // tells whether the document has already defined it.
                if (sawDefault) Fail("skin \"default\" is defined twice");
                sawDefault = true;
                skin = &out.skins_.front();
            } else {
                if (out.FindSkin(name) != nullptr) Fail("skin \"" + name + "\" is defined twice");
                out.skins_.push_back(makeSkin(name));
                // Taken after the push, which may reallocate skins_. The pointer is used only
                // within this pass of the loop, before the next skin can be added.
                skin = &out.skins_.back();
            }
            if (auto at = sj.find("attachments"); at != sj.end()) {
                if (!at->is_object()) Fail("skin \"" + name + "\": \"attachments\" must be an object");
                for (auto& [slotName, atts] : at->items()) {
                    int si = out.FindSlot(slotName);
                    if (si < 0) Fail("skin \"" + name + "\": unknown slot \"" + slotName + "\"");
                    if (!atts.is_object()) Fail("skin \"" + name + "\", slot \"" + slotName + "\": must be an object");
                    for (auto& [attName, att] : atts.items()) {
                        std::string where = "skin \"" + name + "\", slot \"" + slotName + "\", \"" + attName + "\"";
                        SkinData::Entry e;
                        e.name = InternAttachmentName(attName);
                        e.attachment = ParseAttachment(attName, att, where);
                        skin->attachments[static_cast<size_t>(si)].push_back(std::move(e));
                    }
                }
            }
            if (auto sc = sj.find("slotColors"); sc != sj.end()) {
                if (!sc->is_object()) Fail("skin \"" + name + "\": \"slotColors\" must be an object");
                for (auto& [slotName, col] : sc->items()) {
                    int si = out.FindSlot(slotName);
                    if (si < 0) Fail("skin \"" + name + "\": unknown slot \"" + slotName + "\"");
                    // Slots not listed keep the state that resize gave them, so a skin names only
                    // the slots it colours.
                    skin->slotColors[static_cast<size_t>(si)] = ParseColor(col, "skin \"" + name + "\"");
                }
            }
        }
    }

    void ParseEvents(const json& doc) {
        auto it = doc.find("events");
        if (it == doc.end()) return;
        if (!it->is_object()) Fail("\"events\" must be an object");
        // The library's default JSON object keeps its keys sorted, so event ids follow the order
        // of names, not the order in the document. Ids should therefore not be stored outside this
        // data.
        for (auto& [name, ev] : it->items()) {
            EventData ed;
            ed.name = name;
            // A value that is not an object, such as null, still declares the event; it just keeps
            // the default payload.
            if (ev.is_object()) {
                ed.intValue = Int(ev, "int", 0);
                ed.stringValue = Str(ev, "string");
            }
            out.events_.push_back(std::move(ed));
        }
    }

    static Curve ParseCurve(const json& key, const std::string& where) {
        Curve c;
        auto it = key.find("curve");
        // A default Curve is returned both here and for "linear", so a key that says nothing about
        // its curve is interpolated linearly.
        if (it == key.end() || it->is_null()) return c;
        if (it->is_string()) {
            std::string s = it->get<std::string>();
            if (s == "linear") return c;
            if (s == "stepped") {
                c.type = Curve::Type::Stepped;
                return c;
            }
            Fail(where + ": unknown curve \"" + s + "\"");
        }
        if (it->is_array() && it->size() == 4) {
            float v[4];
            for (size_t i = 0; i < 4; ++i) {
                if (!(*it)[i].is_number()) Fail(where + ": curve values must be numbers");
                v[i] = Bounded((*it)[i], where + ": a curve value");
            }
            c.type = Curve::Type::Bezier;
            // Only the x values are clamped: x(s) must never run backwards for the bisection in
            // Evaluate to work. The y values may leave 0..1, which lets a curve overshoot its
            // target and come back.
            c.cx1 = Mathf::Clamp01(v[0]);
            c.cy1 = v[1];
            c.cx2 = Mathf::Clamp01(v[2]);
            c.cy2 = v[3];
            return c;
        }
        Fail(where + ": a curve is \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
    }

    // Shared reader for all key lists: it checks the time, lets fill read the fields specific to
    // the key type, and raises maxTime to the latest key. maxTime is never reset here, so one
    // variable collects the maximum over many timelines.
    template <class Key, class Fill>
    static std::vector<Key> Keys(const json& arr, const std::string& where, float& maxTime, Fill fill) {
        if (!arr.is_array()) Fail(where + ": keys must be an array");
        std::vector<Key> keys;
        keys.reserve(arr.size());
        for (const json& k : arr) {
            if (!k.is_object()) Fail(where + ": a key must be an object");
            Key key;
            key.time = Time(k, "time", 0);
            if (key.time < 0) Fail(where + ": negative key time");
            fill(key, k);
            maxTime = std::max(maxTime, key.time);
            keys.push_back(std::move(key));
        }
        // Keys may be written in any order and come out sorted by time. The sort is stable, so
        // keys with equal times keep their listed order: times 0.5, 0, 0.5 give the key at 0, then
        // the two at 0.5 as authored.
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        return keys;
    }

    void ParseAnimations(const json& doc) {
        auto it = doc.find("animations");
        if (it == doc.end()) return;
        if (!it->is_object()) Fail("\"animations\" must be an object");
        for (auto& [name, aj] : it->items()) {
            std::string where = "animation \"" + name + "\"";
            if (!aj.is_object()) Fail(where + " must be an object");
            AnimationData anim;
            anim.name = name;
            float maxTime = 0.0f;
            if (auto bt = aj.find("bones"); bt != aj.end()) {
                // Named, not a structured binding: clang 14 cannot capture those in lambdas.
                for (auto& boneItem : bt->items()) {
                    const std::string& boneName = boneItem.key();
                    const json& tl = boneItem.value();
                    BoneTimeline t;
                    t.bone = out.FindBone(boneName);
                    std::string w = where + ", bone \"" + boneName + "\"";
                    if (t.bone < 0) Fail(where + ": unknown bone \"" + boneName + "\"");
                    if (auto r = tl.find("rotate"); r != tl.end()) {
                        t.rotate = Keys<RotateKey>(*r, w, maxTime, [&](RotateKey& key, const json& k) {
                            key.angle = Num(k, "angle", 0);
                            key.curve = ParseCurve(k, w);
                        });
                    }
                    // Translate and scale share one key type and differ in the value of an omitted
                    // axis: {"x": 2} means (2, 0) for translate but (2, 1) for scale. A timeline
                    // that is absent gives an empty list.
                    auto vec = [&](const char* kind, float dflt) {
                        std::vector<Vec2Key> keys;
                        if (auto v = tl.find(kind); v != tl.end()) {
                            keys = Keys<Vec2Key>(*v, w, maxTime, [&](Vec2Key& key, const json& k) {
                                key.x = Num(k, "x", dflt);
                                key.y = Num(k, "y", dflt);
                                key.curve = ParseCurve(k, w);
                            });
                        }
                        return keys;
                    };
                    t.translate = vec("translate", 0.0f);
                    t.scale = vec("scale", 1.0f);
                    anim.bones.push_back(std::move(t));
                }
            }
            if (auto st = aj.find("slots"); st != aj.end()) {
                for (auto& [slotName, tl] : st->items()) {
                    SlotTimeline t;
                    t.slot = out.FindSlot(slotName);
                    std::string w = where + ", slot \"" + slotName + "\"";
                    if (t.slot < 0) Fail(where + ": unknown slot \"" + slotName + "\"");
                    if (auto c = tl.find("color"); c != tl.end()) {
                        t.color = Keys<ColorKey>(*c, w, maxTime, [&](ColorKey& key, const json& k) {
                            key.color = ColorOr(k, "color", Color::White(), w);
                            key.curve = ParseCurve(k, w);
                        });
                    }
                    if (auto a = tl.find("attachment"); a != tl.end()) {
                        t.attachment = Keys<AttachmentKey>(*a, w, maxTime, [&](AttachmentKey& key, const json& k) {
                            std::string n = Str(k, "name");
                            // An empty or missing name becomes -1, the key that hides the slot's
                            // attachment. These keys read no curve, as there is nothing to blend
                            // between two attachments.
                            key.name = n.empty() ? -1 : InternAttachmentName(n);
                        });
                    }
                    anim.slots.push_back(std::move(t));
                }
            }
            // Kept apart from maxTime because only events are tested against the duration below.
            float eventMax = 0.0f;
            if (auto ev = aj.find("events"); ev != aj.end()) {
                anim.events = Keys<EventKey>(*ev, where, eventMax, [&](EventKey& key, const json& k) {
                    std::string n = Str(k, "name");
                    key.event = out.FindEvent(n);
                    if (key.event < 0) Fail(where + ": event \"" + n + "\" is not declared in \"events\"");
                    const EventData& ed = out.events_[static_cast<size_t>(key.event)];
                    // The payload declared under "events" is the default, and a key may override
                    // the number and the text independently. The values are copied into the key,
                    // so firing it needs no second lookup.
                    key.intValue = k.contains("int") ? Int(k, "int", 0) : ed.intValue;
                    key.stringValue = k.contains("string") ? Str(k, "string") : ed.stringValue;
                });
            }
            // Without an explicit duration the animation ends at its last key or event. With bone
            // keys up to 0.6 and an event at 0.8 it lasts 0.8 seconds.
            anim.duration = Time(aj, "duration", std::max(maxTime, eventMax));
            if (anim.duration < 0) Fail(where + ": negative duration");
            // An authored duration may cut off bone or slot keys, but not events, since those
            // would be lost. The small tolerance accepts an event placed right at the end despite
            // rounding.
            if (eventMax > anim.duration + 1e-4f) Fail(where + ": an event lies after the end and would never fire");
            if (out.FindAnimation(name) != nullptr) Fail(where + " is defined twice");
            out.animations_.push_back(std::move(anim));
        }
    }

    // The order is a requirement: slots look up bones, skins need the slot count and names, and
    // animations refer to bones, slots and events. Each stage reads the indices assigned by the
    // ones before it.
    void Run(const json& doc) {
        if (!doc.is_object()) Fail("the document must be an object");
        ParseBones(doc);
        ParseSlots(doc);
        ParseSkins(doc);
        ParseEvents(doc);
        ParseAnimations(doc);
    }
};

// Returns the finished skeleton or null, never a partly filled one: on failure the object under
// construction is dropped with its last reference. Errors raised by the JSON library are caught as
// well as the parser's own. error may be null and is written only on failure.
std::shared_ptr<const SkeletonData> SkeletonData::Parse(const json& doc, std::string name, std::string* error) {
    auto data = std::make_shared<SkeletonData>();
    data->name_ = std::move(name);
    try {
        SkeletonParser{*data}.Run(doc);
    } catch (const ParseError& e) {
        if (error != nullptr) *error = e.message;
        return nullptr;
    } catch (const json::exception& e) {
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
    return data;
}

std::shared_ptr<const SkeletonData> SkeletonData::ParseText(std::string_view text, std::string name,
                                                            std::string* error) {
    // The last argument switches exceptions off, so malformed text yields a discarded value that
    // is tested below instead of a throw.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        if (error != nullptr) *error = "not valid JSON";
        return nullptr;
    }
    return Parse(doc, std::move(name), error);
}

namespace {

struct Cache {
    std::mutex mutex;
    // The transparent comparator lets find take a string_view, so a cache hit builds no temporary
    // string.
    std::map<std::string, std::shared_ptr<const SkeletonData>, std::less<>> entries;
};

Cache& TheCache() {
    // Process-wide and read-only once filled: parsed data never changes.
    static Cache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const SkeletonData> SkeletonData::Load(std::string_view path) {
    Cache& cache = TheCache();
    {
        // The lock covers only the lookup and is released before reading and parsing, so a slow
        // load does not hold up other threads asking for other skeletons.
        std::lock_guard lock(cache.mutex);
        auto it = cache.entries.find(path);
        if (it != cache.entries.end()) return it->second;
    }
    // The set keeps its parsed form; its document (megabytes of nodes) is not worth keeping too.
    Resources::Json doc = Resources::LoadJsonUncached(path);
    if (!doc) return nullptr;  // Resources logged it
    std::string error;
    // The resource path doubles as the skeleton's name. Failures are not cached: a later call for
    // the same path reads the document, and logs, again.
    auto data = Parse(*doc, std::string(path), &error);
    if (!data) {
        Log::Error("skeleton %.*s: %s", static_cast<int>(path.size()), path.data(), error.c_str());
        return nullptr;
    }
    std::lock_guard lock(cache.mutex);
    // emplace leaves an existing entry alone, so when two threads parse the same path the first to
    // arrive stays and both callers share that one object.
    auto [it, inserted] = cache.entries.emplace(std::string(path), std::move(data));
    return it->second;  // another thread may have won the race; both copies are equal
}

// Only the cache's own references are dropped; skeletons still in use live on through their shared
// pointers. A later Load of the same path parses again and returns a different object.
void SkeletonData::ClearCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

// Calls add for each path in the index and records its result, returning how many succeeded. New
// results are appended to listed, so several indexes can be read one after another. If the
// document or its "sets" array is unusable, listed stays as it was and the result is 0.
int ReadSkeletonSetIndex(std::string_view indexPath, const std::function<int(const std::string&)>& add,
                         std::vector<int>& listed) {
    Resources::Json doc = Resources::LoadJson(indexPath);
    if (!doc) return 0;
    auto it = doc->find("sets");
    if (it == doc->end() || !it->is_array()) {
        Log::Error("skeleton set index %.*s: \"sets\" must be an array", static_cast<int>(indexPath.size()),
                   indexPath.data());
        return 0;
    }
    int added = 0;
    for (const auto& path : *it) {
        int set = -1;
        if (path.is_string()) {
            set = add(path.get<std::string>());
        } else {
            Log::Error("skeleton set index %.*s: entry %d is not a resource path", static_cast<int>(indexPath.size()),
                       indexPath.data(), static_cast<int>(listed.size()));
        }
        // Recorded for failures too, so positions keep matching the index. With three entries of
        // which the second fails, an add that numbers its sets from 0 leaves 0, -1, 1 here, and
        // the function returns 2.
        listed.push_back(set);
        if (set >= 0) ++added;
    }
    return added;
}

}  // namespace kestrix::engine
