#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/skeleton/SkeletonData.h"

namespace kestrix::engine {

/// One bone of a posed skeleton: the local pose animations write, and the
/// world transform (skeleton space, after the skeleton's own placement and
/// flip) that UpdateWorldTransform derives from it.
struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Matrix2D world{};

    [[nodiscard]] Vector2 worldPosition() const { return {world.tx, world.ty}; }
    /// World angle of the bone's x axis in degrees.
    [[nodiscard]] float worldRotation() const;
    /// Bone-space point to skeleton space.
    [[nodiscard]] Vector2 LocalToWorld(Vector2 p) const { return world.TransformPoint(p); }
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    Color color{};
    int attachmentName = -1;
    const AttachmentData* attachment = nullptr;  // resolved through the current skin
};

/// A pose instance of shared SkeletonData: what one fighter or portrait shows.
class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    [[nodiscard]] const SkeletonData& data() const { return *data_; }
    [[nodiscard]] const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

    [[nodiscard]] std::vector<Bone>& bones() { return bones_; }
    [[nodiscard]] const std::vector<Bone>& bones() const { return bones_; }
    [[nodiscard]] std::vector<Slot>& slots() { return slots_; }
    [[nodiscard]] const std::vector<Slot>& slots() const { return slots_; }
    /// Slot indices back to front.
    [[nodiscard]] const std::vector<int>& drawOrder() const { return drawOrder_; }

    [[nodiscard]] Bone* FindBone(std::string_view name);
    [[nodiscard]] const Bone* FindBone(std::string_view name) const;
    [[nodiscard]] Slot* FindSlot(std::string_view name);
    [[nodiscard]] const Slot* FindSlot(std::string_view name) const;

    /// Switches skin; slots showing a named attachment pick up the new skin's
    /// attachment of that name. Colours change at the next slot setup reset.
    /// An unknown name logs one line and keeps the current skin.
    bool SetSkin(std::string_view name);
    /// The same by reference; `skin` must be one of data()'s skins.
    void SetSkin(const SkinData& skin);
    [[nodiscard]] const SkinData& skin() const { return *skin_; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    /// Colours (the skin's slot colours first) and setup attachments.
    void SetSlotsToSetupPose();

    /// Shows attachment `name` of the current skin (or the default skin) in
    /// `slot`; an empty name hides the slot. False when there is no such attachment.
    bool SetAttachment(std::string_view slot, std::string_view name);
    void SetAttachment(int slot, int nameId);
    /// Lookup through the current skin, then the default skin.
    [[nodiscard]] const AttachmentData* GetAttachment(int slot, int nameId) const;

    /// Placement of the whole skeleton in its owner's space.
    void SetPosition(Vector2 p) { position_ = p; }
    [[nodiscard]] Vector2 position() const { return position_; }
    /// Magnitudes are kept; the sign of x comes from flipX, of y from flipY.
    void SetScale(float sx, float sy);
    [[nodiscard]] float scaleX() const { return scaleX_; }
    [[nodiscard]] float scaleY() const { return scaleY_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    void SetFlipY(bool flip) { flipY_ = flip; }
    [[nodiscard]] bool flipX() const { return flipX_; }
    [[nodiscard]] bool flipY() const { return flipY_; }

    /// Bones' world transforms from their local poses, parents first.
    void UpdateWorldTransform();

    /// The slot's attachment in skeleton space; returns the vertex count
    /// written to `out` (resized as needed).
    size_t ComputeWorldVertices(const Slot& slot, std::vector<Vector2>& out) const;

private:
    void ResolveSetupAttachments();

    std::shared_ptr<const SkeletonData> data_;
    const SkinData* skin_ = nullptr;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    std::vector<const AttachmentData*> setupAttachments_;  // per slot, for the current skin
    Vector2 position_{};
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace kestrix::engine
