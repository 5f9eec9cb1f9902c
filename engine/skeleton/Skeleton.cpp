/*
 * Holds one pose over shared skeleton data and derives world transforms and vertices from it.
 * Setup resets, skins and attachment changes write local bone and slot values;
 * UpdateWorldTransform turns the bone values into matrices, and ComputeWorldVertices reads those.
 * Local changes therefore show only after the next UpdateWorldTransform.
 */
#include "engine/skeleton/Skeleton.h"

#include <cmath>

#include "engine/core/Log.h"

namespace kestrix::engine {

// (a, b) is where the bone's x axis ends up, so parent rotations and flips are included.
float Bone::worldRotation() const { return std::atan2(world.b, world.a) * kRad2Deg; }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    const auto& bd = data_->bones();
    bones_.resize(bd.size());
    for (size_t i = 0; i < bd.size(); ++i) {
        bones_[i].data = &bd[i];
        bones_[i].parent = bd[i].parent;
    }
    const auto& sd = data_->slots();
    slots_.resize(sd.size());
    drawOrder_.resize(sd.size());
    for (size_t i = 0; i < sd.size(); ++i) {
        slots_[i].data = &sd[i];
        slots_[i].bone = sd[i].bone;
        drawOrder_[i] = static_cast<int>(i);
    }
    // The order matters: resolving attachments needs the skin and the slots' data, the setup pose
    // copies the resolved attachments, and the world transforms need the local pose.
    skin_ = &data_->defaultSkin();
    ResolveSetupAttachments();
    SetToSetupPose();
    UpdateWorldTransform();
}

// The pointer leads into bones_ and holds only while that vector is not resized.
Bone* Skeleton::FindBone(std::string_view name) {
    int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}
const Bone* Skeleton::FindBone(std::string_view name) const {
    int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}
Slot* Skeleton::FindSlot(std::string_view name) {
    int i = data_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}
const Slot* Skeleton::FindSlot(std::string_view name) const {
    int i = data_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

bool Skeleton::SetSkin(std::string_view name) {
    const SkinData* s = data_->FindSkin(name);
    if (s == nullptr) {
        Log::Warning("skeleton %s: no skin \"%.*s\", keeping \"%s\"", data_->name().c_str(),
                     static_cast<int>(name.size()), name.data(), skin_->name.c_str());
        return false;
    }
    SetSkin(*s);
    return true;
}

// Keeps a pointer to the skin. Both the setup cache and the attachments now shown came from the
// old skin, so both are looked up again. A name found in neither skin leaves the slot empty but is
// kept, so a later skin can bring it back.
void Skeleton::SetSkin(const SkinData& skin) {
    skin_ = &skin;
    ResolveSetupAttachments();
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].attachment = GetAttachment(static_cast<int>(i), slots_[i].attachmentName);
    }
}

void Skeleton::ResolveSetupAttachments() {
    setupAttachments_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        setupAttachments_[i] = GetAttachment(static_cast<int>(i), slots_[i].data->attachment);
    }
}

const AttachmentData* Skeleton::GetAttachment(int slot, int nameId) const {
    // A negative id stands for an empty slot.
    if (nameId < 0) return nullptr;
    if (const AttachmentData* a = skin_->Find(slot, nameId)) return a;
    if (skin_ != &data_->defaultSkin()) return data_->defaultSkin().Find(slot, nameId);
    return nullptr;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones_) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // Needs one slotColors entry per slot, in slot order.
        const auto& override = skin_->slotColors[i];
        s.color = override ? *override : s.data->color;
        s.attachmentName = s.data->attachment;
        // Read from the cache, which spares a skin lookup per slot each time a pose is applied.
        s.attachment = setupAttachments_[i];
        drawOrder_[i] = static_cast<int>(i);
    }
}

bool Skeleton::SetAttachment(std::string_view slot, std::string_view name) {
    int si = data_->FindSlot(slot);
    if (si < 0) return false;
    if (name.empty()) {
        SetAttachment(si, -1);
        return true;
    }
    int id = data_->FindAttachmentName(name);
    // Checked before anything is written, so a failed call leaves the slot as it was.
    if (id < 0 || GetAttachment(si, id) == nullptr) return false;
    SetAttachment(si, id);
    return true;
}

void Skeleton::SetAttachment(int slot, int nameId) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
    Slot& s = slots_[static_cast<size_t>(slot)];
    // The early return is sound because SetSkin looks attachments up again itself; the same id
    // cannot mean an outdated attachment here.
    if (s.attachmentName == nameId) return;
    s.attachmentName = nameId;
    s.attachment = GetAttachment(slot, nameId);
}

void Skeleton::SetScale(float sx, float sy) {
    scaleX_ = std::fabs(sx);
    scaleY_ = std::fabs(sy);
}

void Skeleton::UpdateWorldTransform() {
    // Flips become negative scale about the skeleton's position: at x = 10 with flipX and scale 1,
    // a root bone at x = 3 lands on 7.
    Matrix2D root = Matrix2D::TRS(position_, 0.0f, {flipX_ ? -scaleX_ : scaleX_, flipY_ ? -scaleY_ : scaleY_});
    for (Bone& b : bones_) {
        Matrix2D local = Matrix2D::TRS({b.x, b.y}, b.rotation, {b.scaleX, b.scaleY});
        // Parents must come before their children in bones_; otherwise a child would use its
        // parent's matrix from the previous call.
        const Matrix2D& parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].world : root;
        b.world = parent * local;
    }
}

size_t Skeleton::ComputeWorldVertices(const Slot& slot, std::vector<Vector2>& out) const {
    const AttachmentData* a = slot.attachment;
    if (a == nullptr) {
        out.clear();
        return 0;
    }
    // Attachment vertices are stored in the space of the slot's bone.
    const Matrix2D& m = bones_[static_cast<size_t>(slot.bone)].world;
    out.resize(a->vertices.size());
    for (size_t i = 0; i < a->vertices.size(); ++i) out[i] = m.TransformPoint(a->vertices[i]);
    return out.size();
}

}  // namespace kestrix::engine
