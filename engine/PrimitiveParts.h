#pragma once

#include <vector>

#include "engine/Mesh.h"

namespace engine {

class GameObject;

// What modules other than drawing add to a primitive shape made by CreatePrimitive (physics: the
// matching collider), so drawing need not know them. Each library's registration function adds
// its own.
class PrimitiveParts {
public:
    using Part = void (*)(GameObject& object, PrimitiveType type);

    static PrimitiveParts& Instance();

    // A part added again is kept once.
    void Add(Part part);
    // Each part in the order added.
    void AddTo(GameObject& object, PrimitiveType type) const;

private:
    PrimitiveParts() = default;
    std::vector<Part> parts;
};

}  // namespace engine
