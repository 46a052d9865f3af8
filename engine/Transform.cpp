/*
 * Keeps an object's local pose and its place in the tree, and derives world values from them on
 * demand. A change of pose or parent raises one shared counter and stamps the transform and its
 * whole subtree with the new value. World matrix, rotation and scale are cached separately, each
 * beside the stamp it was computed at, and rebuilt through the parent when the stamps differ.
 * World setters convert into the parent's space and go through the local setters, which do the
 * stamping. Changes to the tree also edit the scene's root list, since a transform without a
 * parent is listed there.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

// Starts at 0 like each transform's `moved`, while the cache stamps start at the largest uint64,
// so the first read of a new transform computes its values.
uint64_t changeCounter = 0;

// Gives a value from 0 up to but not including 360. fmod keeps the sign, so -90 needs the added
// turn to become 270. Rounding noise just below a full turn, such as -0.0001, reads as 0 instead
// of 359.9999.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0;
    return d;
}

}  // namespace

void Transform::Reflect(Reflector<Transform>&) {}

// The rightmost factor acts first: Z, then X, then Y. QuatToEuler takes apart a matrix of this
// same order, so the two must change together.
glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// The result is one of several triples for the same turn: asin limits x to -90..90 before
// wrapping, so (120, 0, 0) comes back as (60, 180, 180).
glm::vec3 QuatToEuler(const glm::quat& rotation) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // m[column][row]; the matrix is Ry * Rx * Rz.
    const float m12 = m[2][1];
    float x, y, z;
    // In this matrix m12 is -sin(x), and the atan2 arguments below all carry a factor cos(x),
    // which cancels while it is not close to zero.
    if (std::fabs(m12) < 0.99999f) {
        x = std::asin(-m12);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, Y and Z turn about the same line and only their combination
        // is known. Z is set to 0 and Y takes it all: (90, 30, 10) returns (90, 20, 0).
        x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    const glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)};
}

uint64_t Transform::ChangeCounter() {
    return changeCounter;
}

void Transform::Moved() {
    StampTree(++changeCounter);
}

// Every descendant needs the stamp, because a getter compares only its own `moved` with its caches
// and never looks upwards. Without it a child would keep returning its old world pose after its
// parent moved.
void Transform::StampTree(uint64_t now) {
    moved = now;
    for (Transform* child : children) child->StampTree(now);
}

// Writing the value a transform already holds (an animation at rest, say) is no move: what
// depends on the pose keeps its copy.
void Transform::SetLocalPosition(const glm::vec3& value) {
    if (value == localPos) return;
    localPos = value;
    Moved();
}
void Transform::SetLocalRotation(const glm::quat& value) {
    // Normalised before the comparison, since localRot holds a normalised value.
    const glm::quat normalized = glm::normalize(value);
    if (normalized == localRot) return;
    localRot = normalized;
    Moved();
}
void Transform::SetLocalScale(const glm::vec3& value) {
    if (value == localScl) return;
    localScl = value;
    Moved();
}
glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRot);
}
// The angles themselves are not stored. Reading them back derives them from the quaternion, so (0,
// -90, 0) returns as (0, 270, 0).
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (matrixAt != moved) {
        // Scale acts first, then rotation, then translation. Under an unrotated parent at x = 10
        // with scale 2, a child at local x = 1 lands at 12.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPos) *
                                glm::mat4_cast(localRot) * glm::scale(glm::mat4(1.0f), localScl);
        worldMatrix = parentTransform ? parentTransform->localToWorldMatrix() * local : local;
        matrixAt = moved;
    }
    return worldMatrix;
}
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

// Only the parent's matrix is needed, as an object's own rotation and scale do not shift its
// origin.
glm::vec3 Transform::position() const {
    return parentTransform ? parentTransform->TransformPoint(localPos) : localPos;
}
glm::quat Transform::rotation() const {
    if (rotationAt != moved) {
        // Normalised at each level so that rounding errors do not build up down a deep tree.
        worldRotation =
            parentTransform ? glm::normalize(parentTransform->rotation() * localRot) : localRot;
        rotationAt = moved;
    }
    return worldRotation;
}
// Multiplies per axis and ignores rotations, so it is only an approximation where a rotated child
// sits under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
    if (scaleAt != moved) {
        worldScale = parentTransform ? parentTransform->lossyScale() * localScl : localScl;
        scaleAt = moved;
    }
    return worldScale;
}
// Goes through the inverse of the parent's matrix, so the parent chain must not have a zero scale
// on an axis.
void Transform::SetPosition(const glm::vec3& value) {
    SetLocalPosition(parentTransform ? parentTransform->InverseTransformPoint(value) : value);
}
// World rotation is parent times local, so the local one is the parent's inverse times the world
// one, in that order.
void Transform::SetRotation(const glm::quat& value) {
    SetLocalRotation(parentTransform ? glm::inverse(parentTransform->rotation()) * value : value);
}
glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}
// The two calls do not affect each other, as both conversions depend on the parent alone.
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

// The three axes come from the rotation alone, so they keep unit length and a negative scale does
// not flip them.
glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return rotation() * local;
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::Translate(const glm::vec3& worldOffset) {
    SetPosition(position() + worldOffset);
}
void Transform::Rotate(const glm::vec3& degrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    SetLocalRotation(localRot * EulerToQuat(degrees));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 delta = target - position();
    // A target closer than a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (glm::dot(delta, delta) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(delta);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);  // looking straight up/down
    // Reached when `worldUp` and the view direction both lie along Z, which leaves the first
    // fallback without length too.
    if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are where the X, Y and Z axes end up. Looking straight up with the default
    // `worldUp`, f is (0, 1, 0), r becomes (-1, 0, 0) and u is (0, 0, 1).
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parentTransform) {
        const auto& list = parentTransform->children;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    Scene* scene = gameObject().scene();
    if (!scene) return 0;
    const auto& roots = scene->Roots();
    return static_cast<int>(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
}

// The index counts places after the item has been taken out: moving A to 1 in A, B, C gives B, A,
// C. Clamping accepts an index beyond either end.
template <typename T>
static void MoveTo(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}

void Transform::SetSiblingIndex(int index) {
    if (parentTransform) {
        MoveTo(parentTransform->children, this, index);
    } else if (Scene* scene = gameObject().scene()) {
        MoveTo(scene->roots, &gameObject(), index);
    }
    // Order does not affect world poses, so no transform is stamped and the caches stay valid;
    // only readers of the global counter see a change.
    ++changeCounter;
    GameObject::TreeChanged();
}

void Transform::SetAsLastSibling() {
    // Relies on MoveTo clamping the huge index to the end of the list.
    SetSiblingIndex(1 << 30);
}

// Siblings may share a name. If the first "Arm" has no "Hand", the search for "Arm/Hand" goes on
// with the next "Arm".
Transform* Transform::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Transform* child : children) {
        if (child->gameObject().name != first) continue;
        if (slash == std::string_view::npos) return child;
        if (Transform* deeper = child->Find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

// A transform counts as a child of itself; SetParent relies on this to refuse an object as its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Transform \"" + gameObject().name +
                   "\": cannot be parented to its own descendant \"" +
                   newParent->gameObject().name + "\"");
        return;
    }
    GameObject& object = gameObject();
    // Activity and world pose must be read before the links change, because all of them depend on
    // the old ancestors.
    const bool wasActive = object.activeInHierarchy();
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    if (parentTransform) {
        std::erase(parentTransform->children, this);
    } else if (Scene* scene = object.scene()) {
        std::erase(scene->roots, &object);
    }
    parentTransform = newParent;
    if (newParent) {
        newParent->children.push_back(this);
        Scene* target = newParent->gameObject().scene();
        if (target && target != object.scene() && object.scene())
            object.scene()->MoveRootTo(object, *target);
        // The object now hangs under a parent, so it must not stay among the scene's roots as
        // well. Erasing does nothing when it is not listed.
        if (target) std::erase(target->roots, &object);
    } else if (Scene* scene = object.scene()) {
        scene->roots.push_back(&object);
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Dividing by the parent's scale undoes lossyScale: a world scale of 3 under a parent of 2
        // becomes 1.5. An axis where the parent is 0 takes the world value to avoid dividing by
        // zero.
        const glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z));
    }
    // Needed even after the setters above: they skip stamping when the local value happens to be
    // unchanged, and without worldPositionStays they do not run, yet the new parent alters the
    // world pose.
    Moved();
    GameObject::TreeChanged();

    // A new parent can switch the object on or off in the hierarchy without touching its own flag,
    // so the earlier state is compared and handed over.
    if (object.live && Runtime::Exists() && wasActive != object.activeInHierarchy())
        Runtime::Current().RefreshActivation(object, wasActive);
}

}  // namespace engine

FACILITY_REGISTER(engine::Transform)
