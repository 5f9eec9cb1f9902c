#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace kestrix::engine {

class Skeleton;

/// How a slot's triangles are blended onto what is behind them.
enum class SlotBlend : uint8_t { Normal, Additive, Multiply };

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // always lower than index: parents come first
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float length = 0.0f;
};

struct SlotData {
    std::string name;
    int index = 0;  // also the setup draw order: lower is drawn first (further back)
    int bone = 0;
    Color color{};
    int attachment = -1;  // attachment name id shown in the setup pose, -1 for none
    SlotBlend blend = SlotBlend::Normal;
};

/// Every attachment ends up as a triangle mesh in its bone's space: textured
/// meshes as authored, coloured shapes tessellated when the file is read.
struct AttachmentData {
    enum class Kind : uint8_t { Mesh, Polygon, Circle, Ellipse, RoundBox, Capsule, Shapes };

    std::string name;
    Kind kind = Kind::Mesh;
    std::string texture;              // resource path; empty for shapes
    std::vector<Vector2> vertices;    // bone space
    std::vector<Vector2> uvs;         // one per vertex for meshes, empty for shapes
    std::vector<uint16_t> triangles;  // three indices per triangle
    Color color{};                    // mesh tint or shape fill
};

struct SkinData {
    struct Entry {
        int name = -1;  // attachment name id
        AttachmentData attachment;
    };
    std::string name;
    std::vector<std::vector<Entry>> attachments;   // per slot index
    std::vector<std::optional<Color>> slotColors;  // per slot index; empty optional = the slot's own colour

    [[nodiscard]] const AttachmentData* Find(int slot, int nameId) const;
};

/// Interpolation from one key to the next.
struct Curve {
    enum class Type : uint8_t { Linear, Stepped, Bezier };
    Type type = Type::Linear;
    float cx1 = 0.0f, cy1 = 0.0f, cx2 = 1.0f, cy2 = 1.0f;

    /// Maps the linear fraction `t` (0..1) of a key span onto the curve's fraction.
    [[nodiscard]] float Evaluate(float t) const;
};

struct RotateKey {
    float time = 0.0f;
    float angle = 0.0f;  // degrees added to the setup rotation
    Curve curve{};
};
struct Vec2Key {
    float time = 0.0f;
    float x = 0.0f;  // translate: added to the setup position; scale: multiplies the setup scale
    float y = 0.0f;
    Curve curve{};
};
struct ColorKey {
    float time = 0.0f;
    Color color{};
    Curve curve{};
};
struct AttachmentKey {
    float time = 0.0f;
    int name = -1;  // -1 hides the slot
};

struct BoneTimeline {
    int bone = 0;
    std::vector<RotateKey> rotate;
    std::vector<Vec2Key> translate;
    std::vector<Vec2Key> scale;
};
struct SlotTimeline {
    int slot = 0;
    std::vector<ColorKey> color;
    std::vector<AttachmentKey> attachment;
};

struct EventData {
    std::string name;
    int intValue = 0;
    std::string stringValue;
};

struct EventKey {
    float time = 0.0f;
    int event = 0;  // index into SkeletonData::events()
    int intValue = 0;
    std::string stringValue;
};

struct AnimationData {
    std::string name;
    float duration = 0.0f;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<EventKey> events;  // sorted by time

    /// Poses `skeleton` at `time` (seconds, already wrapped or clamped). Only
    /// the keyed bones and slots are touched; the rest keep their pose.
    void Apply(Skeleton& skeleton, float time) const;
};

/// A parsed skeleton file: bones, slots, skins, animations and events.
/// Immutable once built, so one instance is shared by every world and thread.
class SkeletonData {
public:
    /// The skeleton at resource path `path` ("Skeletons/standard"), parsed
    /// once per process and cached. Null after one log line when missing or invalid.
    [[nodiscard]] static std::shared_ptr<const SkeletonData> Load(std::string_view path);
    /// Parses a document without caching; on failure returns null and, when
    /// `error` is given, puts the reason there (no log).
    [[nodiscard]] static std::shared_ptr<const SkeletonData> Parse(const nlohmann::json& doc, std::string name,
                                                                   std::string* error = nullptr);
    [[nodiscard]] static std::shared_ptr<const SkeletonData> ParseText(std::string_view text, std::string name,
                                                                       std::string* error = nullptr);
    /// Drops the cache (instances already handed out stay valid).
    static void ClearCache();

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<BoneData>& bones() const { return bones_; }
    [[nodiscard]] const std::vector<SlotData>& slots() const { return slots_; }
    [[nodiscard]] const std::vector<SkinData>& skins() const { return skins_; }
    [[nodiscard]] const std::vector<AnimationData>& animations() const { return animations_; }
    [[nodiscard]] const std::vector<EventData>& events() const { return events_; }
    [[nodiscard]] const SkinData& defaultSkin() const { return skins_.front(); }

    [[nodiscard]] int FindBone(std::string_view name) const;
    [[nodiscard]] int FindSlot(std::string_view name) const;
    [[nodiscard]] const SkinData* FindSkin(std::string_view name) const;
    [[nodiscard]] const AnimationData* FindAnimation(std::string_view name) const;
    [[nodiscard]] int FindEvent(std::string_view name) const;

    /// Attachment names are interned; ids index this table.
    [[nodiscard]] int FindAttachmentName(std::string_view name) const;
    [[nodiscard]] const std::string& AttachmentName(int id) const;

private:
    friend struct SkeletonParser;
    std::string name_;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<SkinData> skins_;  // [0] is "default"
    std::vector<AnimationData> animations_;
    std::vector<EventData> events_;
    std::vector<std::string> attachmentNames_;
};

/// Reads a skeleton set index ("sets": an array of resource paths) and calls `add` for each path in
/// order; `listed` gets one entry per index entry: what `add` returned, -1 for an entry that is not a
/// path. Returns how many `add` calls succeeded (returned 0 or more); a bad index is one log line.
int ReadSkeletonSetIndex(std::string_view indexPath, const std::function<int(const std::string&)>& add,
                         std::vector<int>& listed);

}  // namespace kestrix::engine
