/*
 * Keeps the physics world in step with the scene's colliders and carries the results back. Sync
 * compares each collider's fields and transform stamp with the values stored when it was last
 * placed; those that differ, and every character, go through Resync, which updates, replaces or
 * removes the body. A fixed step forces a Sync, steps the world, writes dynamic poses to the
 * transforms and then delivers contact events. Callbacks can destroy colliders and components, so
 * lists used across callbacks hold Refs that are tested before use.
 */
#include "engine/physics/PhysicsService.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Meshes are compared by pointer, not triangle by triangle; MeshCollider hands out a new pointer
// when its scaled triangles are rebuilt.
bool SameShape(const PhysicsShape& a, const PhysicsShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis && a.mesh == b.mesh;
}

// The receivers of a callback: every component of the object, taken before any runs.
std::vector<Ref<Component>> Receivers(const Collider& collider) {
    // Refs rather than plain pointers, so a component destroyed by an earlier receiver is seen as
    // gone and skipped.
    std::vector<Ref<Component>> all;
    for (const auto& c : collider.gameObject().Components()) all.emplace_back(c.get());
    return all;
}

CharacterMoverSettings MoverSettings(const CharacterController& cc, float radius, float height,
                                     void* user) {
    CharacterMoverSettings s;
    s.radius = radius;
    s.height = height;
    s.stepOffset = std::max(0.0f, cc.stepOffset);
    s.slopeLimit = cc.slopeLimit;
    // With a radius of 0.5, a skin of 0.4 becomes 0.25 and a skin of 0 becomes 0.0001, so some gap
    // remains but never more than half the capsule's radius.
    s.skinWidth = std::clamp(cc.skinWidth, 1e-4f, radius * 0.5f);
    s.layer = cc.gameObject().layer;
    s.user = user;
    return s;
}

}  // namespace

// Being a character wins over having a rigid body, and a disabled rigid body counts as none. This
// reads the stored rigidbody handle, so the handle must be renewed first when the object gains or
// loses one, as Refresh and Place do.
BodyKind PhysicsService::KindFor(const Collider& collider) {
    if (collider.isCharacter) return BodyKind::Mover;
    const Rigidbody* rb = collider.rigidbody.get();
    if (!rb || !rb->enabled()) return BodyKind::Static;
    return rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
}

PhysicsService& PhysicsService::Get() {
    return Runtime::Current().GetService<PhysicsService>();
}

// The cast relies on the user pointer having been stored as a Collider pointer; Place does so for
// characters too, where storing a derived pointer could give a wrong address.
Collider* PhysicsService::ColliderOf(BodyId body) const {
    return static_cast<Collider*>(physicsWorld.User(body));
}

// Registering twice adds no second entry but still syncs the collider.
void PhysicsService::Register(Collider& collider) {
    if (std::find(colliders.begin(), colliders.end(), &collider) == colliders.end())
        colliders.push_back(&collider);
    SyncCollider(collider);
}

void PhysicsService::Unregister(Collider& collider) {
    TakeOut(collider);
    // Erased by value after the exit callbacks have run, since those may register or unregister
    // others and shift positions in the list.
    std::erase(colliders, &collider);
}

void PhysicsService::Refresh(Collider& collider) {
    // Renewed before KindFor reads it. For example, a Static collider whose object gains an
    // enabled, non-kinematic rigid body now yields Dynamic, so its body is taken out and the sync
    // below places a new one.
    collider.rigidbody = Ref<Rigidbody>(collider.attachedRigidbody());
    if (collider.bodyId != kNoBody && KindFor(collider) != collider.placedKind) TakeOut(collider);
    SyncCollider(collider);
}

// Removes the collider's body and reports the exits of its trigger pairs at once, while the
// collider still exists: to the other side, and to its own object if that stays active.
void PhysicsService::TakeOut(Collider& collider) {
    if (collider.bodyId == kNoBody) return;
    const std::vector<BodyId> partners = physicsWorld.Remove(collider.bodyId);
    // Cleared before any callback runs, so a callback that disables this same collider finds no
    // body and returns at once instead of removing it twice.
    collider.bodyId = kNoBody;
    // A mover is tied to one body, so it goes with it; Place makes a new one.
    if (auto* cc = dynamic_cast<CharacterController*>(&collider)) cc->mover.reset();
    std::vector<Ref<Collider>> others;
    for (BodyId p : partners)
        if (Collider* other = ColliderOf(p)) others.emplace_back(other);
    const Ref<Collider> self(&collider);
    // While a scene is being unloaded its own objects are not told of exits; objects in other
    // scenes still are.
    const auto told = [this](const Collider& receiver) {
        return !unloading || receiver.gameObject().scene() != unloading;
    };
    for (const Ref<Collider>& other : others) {
        if (!other) continue;
        if (told(*other))
            for (const Ref<Component>& c : Receivers(*other))
                if (c && self)
                    Guard::Call(*c, "OnTriggerExit", [&] { c->OnTriggerExit(collider); });
        if (self && other && collider.gameObject().activeInHierarchy() && told(collider))
            for (const Ref<Component>& c : Receivers(collider))
                if (c && other) Guard::Call(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); });
    }
}

// Expects a collider without a body. The id is overwritten, so a body it still had would stay in
// the world with the collider no longer knowing it.
void PhysicsService::Place(Collider& collider) {
    collider.rigidbody = Ref<Rigidbody>(collider.attachedRigidbody());
    PhysicsShape shape;
    const Transform& t = collider.transform();
    if (!collider.BuildShape(t.lossyScale(), shape)) return;
    const glm::vec3 position = t.TransformPoint(collider.center);
    const glm::quat rotation = t.rotation();
    const BodyKind kind = KindFor(collider);
    // A character's body is made by its mover and the id is taken from there; other colliders are
    // described and added directly.
    if (auto* cc = dynamic_cast<CharacterController*>(&collider)) {
        cc->mover = std::make_unique<CharacterMover>(
            physicsWorld, position, MoverSettings(*cc, shape.radius, shape.height, &collider));
        collider.bodyId = cc->mover->Body();
    } else {
        BodyDesc desc;
        desc.shape = shape;
        desc.position = position;
        desc.rotation = rotation;
        desc.kind = kind;
        desc.isTrigger = collider.isTrigger;
        desc.layer = collider.gameObject().layer;
        desc.user = &collider;
        // Creation order rather than the time of adding, so a collider switched off and on keeps
        // its place in sorted overlap results.
        desc.order = collider.creationOrder();
        if (const Rigidbody* rb = collider.attachedRigidbody()) {
            desc.mass = rb->mass;
            desc.useGravity = rb->useGravity;
            collider.placedMass = rb->mass;
            collider.placedGravity = rb->useGravity;
        }
        collider.bodyId = physicsWorld.Add(desc);
    }
    // Nothing is recorded without a body, and Unchanged is false for such a collider, so a later
    // sync tries again.
    if (collider.bodyId == kNoBody) return;
    // The mover's settings carry no trigger flag, so it is set on the body afterwards.
    if (kind == BodyKind::Mover) physicsWorld.SetTrigger(collider.bodyId, collider.isTrigger);
    // With a zero center the shape's centre and the object's pivot are the same point.
    physicsWorld.SetPivotAtCentre(collider.bodyId, collider.center == glm::vec3(0.0f));
    collider.placedShape = shape;
    collider.placedPosition = position;
    collider.placedRotation = rotation;
    collider.placedKind = kind;
    collider.placedTrigger = collider.isTrigger;
    collider.placedLayer = collider.gameObject().layer;
    // A velocity waiting on the rigid body is handed over now that a body exists; clearing the
    // flag keeps a later Place from applying it again.
    if (Rigidbody* rb = collider.attachedRigidbody(); rb && rb->hasPendingVelocity) {
        physicsWorld.SetVelocity(collider.bodyId, rb->pendingVelocity);
        rb->hasPendingVelocity = false;
    }
    // The world is told of ignored pairs by body id, so a new body needs them set again.
    ApplyIgnores(collider);
}

// Colliders of one object never meet each other, nor a character and the colliders it
// carries below it (its own parts move with it); pairs asked for by IgnoreCollision neither.
void PhysicsService::ApplyIgnores(Collider& collider) {
    const auto ignore = [&](Collider* other) {
        if (other != &collider && other->bodyId != kNoBody)
            physicsWorld.IgnorePair(collider.bodyId, other->bodyId, true);
    };
    for (Collider* sibling : collider.gameObject().GetComponents<Collider>()) ignore(sibling);
    // Whichever side is placed last sets the pair: a character searches down through its children,
    // any other collider climbs its parents. A side that has no body yet is skipped here and makes
    // the link when it is placed.
    if (collider.isCharacter) {
        for (Collider* part : collider.gameObject().GetComponentsInChildren<Collider>(true))
            ignore(part);
    } else {
        for (Transform* t = collider.transform().parent(); t; t = t->parent())
            if (auto* carrier = t->gameObject().GetComponent<CharacterController>())
                ignore(carrier);
    }
    // Pairs with a destroyed collider are dropped first, so both handles can be followed in the
    // loop below.
    std::erase_if(ignoredPairs, [](const auto& pair) { return !pair.first || !pair.second; });
    for (const auto& [a, b] : ignoredPairs) {
        if (a.get() != &collider && b.get() != &collider) continue;
        if (a->bodyId != kNoBody && b->bodyId != kNoBody)
            physicsWorld.IgnorePair(a->bodyId, b->bodyId, true);
    }
}

void PhysicsService::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    // The old entry is removed in either order of a and b, so repeated calls leave one entry and
    // ignore = false leaves none.
    std::erase_if(ignoredPairs, [&](const auto& pair) {
        return !pair.first || !pair.second || (pair.first.get() == &a && pair.second.get() == &b) ||
               (pair.first.get() == &b && pair.second.get() == &a);
    });
    if (ignore) ignoredPairs.emplace_back(Ref<Collider>(&a), Ref<Collider>(&b));
    // With either side out of the world only the list changes; ApplyIgnores uses it once both have
    // bodies.
    if (a.bodyId != kNoBody && b.bodyId != kNoBody)
        physicsWorld.IgnorePair(a.bodyId, b.bodyId, ignore);
}

// True when nothing that places the collider's body changed since it was last placed: the
// transform's move stamp and a few stored field values, no shape built.
bool PhysicsService::Unchanged(const Collider& collider) const {
    // Characters always count as changed, because their step, slope and skin settings are not
    // compared below; Resync checks those against the mover.
    if (collider.bodyId == kNoBody || collider.isCharacter) return false;
    return collider.transform().LastMove() == collider.placedMove &&
           collider.center == collider.placedCenter &&
           collider.isTrigger == collider.placedTrigger &&
           collider.gameObject().layer == collider.placedLayer &&
           KindFor(collider) == collider.placedKind && collider.Size() == collider.placedSize;
}

// Stores the compared values that Place and Resync do not record themselves. Without this the
// collider would look changed at the next sync and be rebuilt each time.
void PhysicsService::RecordPlacement(Collider& collider) const {
    collider.placedMove = collider.transform().LastMove();
    collider.placedCenter = collider.center;
    collider.placedSize = collider.Size();
}

// A body's mass and gravity follow its rigid body's fields; the world hears only of changes.
void PhysicsService::SyncMass(Collider& collider) {
    const Rigidbody* rb = collider.rigidbody.get();
    if (!rb || (rb->mass == collider.placedMass && rb->useGravity == collider.placedGravity))
        return;
    physicsWorld.SetMass(collider.bodyId, rb->mass);
    physicsWorld.SetUseGravity(collider.bodyId, rb->useGravity);
    collider.placedMass = rb->mass;
    collider.placedGravity = rb->useGravity;
}

void PhysicsService::SyncCollider(Collider& collider) {
    // Mass and gravity are not part of Unchanged, so they are followed here without building a
    // shape.
    if (Unchanged(collider)) {
        SyncMass(collider);
        return;
    }
    Resync(collider);
    if (collider.bodyId != kNoBody) RecordPlacement(collider);
}

// Brings one collider's body in line with its fields and transform; a degenerate size or a
// position that is not a number takes it out of the world with one warning.
void PhysicsService::Resync(Collider& collider) {
    const Transform& t = collider.transform();
    PhysicsShape shape;
    const bool shapeOk = collider.BuildShape(t.lossyScale(), shape);
    const glm::vec3 position = t.TransformPoint(collider.center);
    const glm::quat rotation = t.rotation();
    const bool poseOk = Finite(position) && Finite(rotation);
    if (!shapeOk || !poseOk) {
        TakeOut(collider);
        // A collider that stays bad is tried again at later syncs but logged once; the flag is
        // cleared only when both size and pose are good.
        if (!collider.warned)
            Log::Warning(std::string(collider.Type().name) + " on '" +
                         collider.gameObject().Path() + "': " +
                         (!shapeOk ? collider.DescribeSize() + " is degenerate"
                                   : std::string("position is not a number")) +
                         "; it is left out of the physics world");
        collider.warned = true;
        return;
    }
    collider.warned = false;
    const BodyKind kind = KindFor(collider);
    // A change of kind is carried out by removing the body and placing a new one, so trigger
    // partners hear an exit on the way.
    if (collider.bodyId != kNoBody && kind != collider.placedKind) TakeOut(collider);
    if (collider.bodyId == kNoBody) {
        Place(collider);
        return;
    }
    const BodyId id = collider.bodyId;
    physicsWorld.SetPivotAtCentre(id, collider.center == glm::vec3(0.0f));
    const int layer = collider.gameObject().layer;
    if (layer != collider.placedLayer) {
        physicsWorld.SetLayer(id, layer);
        collider.placedLayer = layer;
    }
    if (collider.isTrigger != collider.placedTrigger) {
        physicsWorld.SetTrigger(id, collider.isTrigger);
        collider.placedTrigger = collider.isTrigger;
    }
    if (auto* cc = dynamic_cast<CharacterController*>(&collider)) {
        const CharacterMoverSettings wanted =
            MoverSettings(*cc, shape.radius, shape.height, &collider);
        const CharacterMoverSettings& held = cc->mover->Settings();
        // One differing setting is enough to send them all. The user pointer is not compared, as
        // it is this same collider.
        if (wanted.radius != held.radius || wanted.height != held.height ||
            wanted.stepOffset != held.stepOffset || wanted.slopeLimit != held.slopeLimit ||
            wanted.skinWidth != held.skinWidth || wanted.layer != held.layer)
            cc->mover->SetSettings(wanted);
        // Teleport tests nothing in between, so it is used only when the transform stands
        // elsewhere than last recorded. Rotation is not passed on, because the mover's capsule
        // stays upright.
        if (position != collider.placedPosition) cc->mover->Teleport(position);
        collider.placedPosition = position;
        collider.placedShape = shape;
        return;
    }
    if (!SameShape(shape, collider.placedShape)) {
        physicsWorld.SetShape(id, shape);
        collider.placedShape = shape;
    }
    if (const Rigidbody* rb = collider.rigidbody.get()) {
        physicsWorld.SetMass(id, rb->mass);
        physicsWorld.SetUseGravity(id, rb->useGravity);
        collider.placedMass = rb->mass;
        collider.placedGravity = rb->useGravity;
    }
    // WriteBack records the simulated pose as placed, so where the transform gives back the same
    // values the body is not posed again by its own motion.
    if (position != collider.placedPosition || rotation != collider.placedRotation) {
        physicsWorld.SetPose(id, position, rotation);
        collider.placedPosition = position;
        collider.placedRotation = rotation;
    }
}

void PhysicsService::SyncOne(Collider& collider) {
    // The test matters because SyncCollider places a body for any collider that has none, even a
    // disabled one.
    if (collider.isActiveAndEnabled()) SyncCollider(collider);
}

void PhysicsService::Sync(bool force) {
    // An equal counter means no transform has changed since the last sync. A field written on its
    // own is therefore picked up by a forced call, such as the one in OnFixedStep, or by SyncOne.
    const uint64_t change = Transform::ChangeCounter();
    if (!force && change == syncedChange) return;
    // Finding what changed leaves the list alone; bringing a collider up to date can take
    // colliders out (and run exit callbacks), so that runs over the few found.
    std::vector<Ref<Collider>> stale;
    for (Collider* c : colliders) {
        if (!Unchanged(*c))
            stale.emplace_back(c);
        else
            SyncMass(*c);
    }
    // A callback that moves something now is seen by the next query.
    syncedChange = Transform::ChangeCounter();
    for (const Ref<Collider>& c : stale)
        if (c) SyncCollider(*c);
}

// Simulated bodies move their objects: the transform takes the body's pose, less the
// collider's centre offset.
void PhysicsService::WriteBack() {
    for (Collider* c : colliders) {
        // Static and Kinematic bodies take their pose from the transform, so only Dynamic ones are
        // written back.
        if (c->bodyId == kNoBody || c->placedKind != BodyKind::Dynamic) continue;
        const glm::vec3 position = physicsWorld.Position(c->bodyId);
        const glm::quat rotation = physicsWorld.Rotation(c->bodyId);
        // Leaving a resting object's transform alone keeps its move stamp, so the next sync finds
        // it unchanged.
        if (position == c->placedPosition && rotation == c->placedRotation) continue;
        Transform& t = c->transform();
        t.SetPositionAndRotation(position, rotation);
        // The pivot was first put at the body's centre, so that the offset is measured with the
        // new rotation and the object's scale. With center (0, 1, 0), no rotation, scale 2 and the
        // body at (0, 5, 0), the offset is (0, 2, 0) and the pivot ends at (0, 3, 0).
        if (c->center != glm::vec3(0.0f))
            t.SetPosition(position - (t.TransformPoint(c->center) - t.position()));
        c->placedPosition = position;
        c->placedRotation = rotation;
    }
}

void PhysicsService::OnFixedStep(float dt) {
    // Forced, because fields may have changed without any transform moving.
    Sync(true);
    physicsWorld.Step(dt);
    WriteBack();
    // Taken after WriteBack, so its own moves do not cause a sync at the next query, and before
    // Deliver, so moves made by callbacks do. Callbacks also find objects where the step left
    // them.
    syncedChange = Transform::ChangeCounter();
    Deliver(physicsWorld.TakeEvents());
}

void PhysicsService::Deliver(const std::vector<ContactEvent>& events) {
    for (const ContactEvent& e : events) {
        // Earlier callbacks may have taken either side out of the world.
        const auto live = [&] { return physicsWorld.Contains(e.a) && physicsWorld.Contains(e.b); };
        if (!live()) continue;
        // Both ids are in the world at this point, and Place gives a body its collider as user, so
        // the pointers are followed without a null test.
        Collider& a = *ColliderOf(e.a);
        Collider& b = *ColliderOf(e.b);
        switch (e.kind) {
            case ContactEvent::Kind::TriggerEnter:
                // live() is asked again for each receiver, because one callback may remove either
                // collider while this component survives, and a and b are plain references.
                for (const Ref<Component>& c : Receivers(a))
                    if (c && live())
                        Guard::Call(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(b); });
                for (const Ref<Component>& c : Receivers(b))
                    if (c && live())
                        Guard::Call(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(a); });
                break;
            // Here both bodies are still in the world and have merely parted; exits caused by
            // removing a body are told by TakeOut.
            case ContactEvent::Kind::TriggerExit:
                for (const Ref<Component>& c : Receivers(a))
                    if (c && live()) Guard::Call(*c, "OnTriggerExit", [&] { c->OnTriggerExit(b); });
                for (const Ref<Component>& c : Receivers(b))
                    if (c && live()) Guard::Call(*c, "OnTriggerExit", [&] { c->OnTriggerExit(a); });
                break;
            case ContactEvent::Kind::CollisionEnter: {
                // Each side gets the other's objects and a normal pointing towards itself. If a
                // rests on b, forA carries (0, 1, 0) and forB (0, -1, 0); the relative velocity is
                // negated in the same way.
                Collision forA{&b,      &b.gameObject(), &b.transform(),    b.attachedRigidbody(),
                               e.point, e.normal,        e.relativeVelocity};
                Collision forB{&a,      &a.gameObject(), &a.transform(),     a.attachedRigidbody(),
                               e.point, -e.normal,       -e.relativeVelocity};
                for (const Ref<Component>& c : Receivers(a))
                    if (c && live())
                        Guard::Call(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(forA); });
                for (const Ref<Component>& c : Receivers(b))
                    if (c && live())
                        Guard::Call(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(forB); });
                break;
            }
        }
    }
}

}  // namespace engine
