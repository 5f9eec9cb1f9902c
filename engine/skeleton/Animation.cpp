#include <algorithm>

#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace kestrix::engine {

namespace {

// Index of the last key at or before `time` (0 when time is before the first).
template <class Key>
size_t KeyAt(const std::vector<Key>& keys, float time) {
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Fraction of the way from key i to key i+1 after the key's curve; -1 when
// the value is key i's own (before the first key, after the last, stepped).
template <class Key>
float Span(const std::vector<Key>& keys, size_t i, float time) {
    if (i + 1 >= keys.size() || time <= keys[i].time) return -1.0f;
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    if (a.curve.type == Curve::Type::Stepped) return -1.0f;
    float len = b.time - a.time;
    if (len <= 0.0f) return -1.0f;
    return a.curve.Evaluate((time - a.time) / len);
}

float Mix(float a, float b, float f) { return a + (b - a) * f; }

}  // namespace

void AnimationData::Apply(Skeleton& skeleton, float time) const {
    auto& bones = skeleton.bones();
    for (const BoneTimeline& tl : this->bones) {
        Bone& bone = bones[static_cast<size_t>(tl.bone)];
        const BoneData& setup = *bone.data;
        if (!tl.rotate.empty()) {
            size_t i = KeyAt(tl.rotate, time);
            float f = Span(tl.rotate, i, time);
            // Angles are taken as authored, not wrapped, so a key pair 0 -> 360 spins once.
            float v = f < 0 ? tl.rotate[i].angle : Mix(tl.rotate[i].angle, tl.rotate[i + 1].angle, f);
            bone.rotation = setup.rotation + v;
        }
        if (!tl.translate.empty()) {
            size_t i = KeyAt(tl.translate, time);
            float f = Span(tl.translate, i, time);
            const Vec2Key& a = tl.translate[i];
            float x = a.x, y = a.y;
            if (f >= 0) {
                x = Mix(a.x, tl.translate[i + 1].x, f);
                y = Mix(a.y, tl.translate[i + 1].y, f);
            }
            bone.x = setup.x + x;
            bone.y = setup.y + y;
        }
        if (!tl.scale.empty()) {
            size_t i = KeyAt(tl.scale, time);
            float f = Span(tl.scale, i, time);
            const Vec2Key& a = tl.scale[i];
            float x = a.x, y = a.y;
            if (f >= 0) {
                x = Mix(a.x, tl.scale[i + 1].x, f);
                y = Mix(a.y, tl.scale[i + 1].y, f);
            }
            bone.scaleX = setup.scaleX * x;
            bone.scaleY = setup.scaleY * y;
        }
    }
    for (const SlotTimeline& tl : slots) {
        if (!tl.color.empty()) {
            size_t i = KeyAt(tl.color, time);
            float f = Span(tl.color, i, time);
            Color c = tl.color[i].color;
            if (f >= 0) {
                const Color& b = tl.color[i + 1].color;
                c = {Mix(c.r, b.r, f), Mix(c.g, b.g, f), Mix(c.b, b.b, f), Mix(c.a, b.a, f)};
            }
            skeleton.slots()[static_cast<size_t>(tl.slot)].color = c;
        }
        if (!tl.attachment.empty() && time >= tl.attachment.front().time) {
            // Attachment keys always step; before the first key the setup attachment stays.
            skeleton.SetAttachment(tl.slot, tl.attachment[KeyAt(tl.attachment, time)].name);
        }
    }
}

}  // namespace kestrix::engine
