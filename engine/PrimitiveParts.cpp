/*
 * Holds one process-wide list of functions and runs them on a given object. Parts compare by
 * function pointer, so registering one twice adds nothing.
 */
#include "engine/PrimitiveParts.h"

#include <algorithm>

namespace engine {

PrimitiveParts& PrimitiveParts::Instance() {
    static PrimitiveParts instance;
    return instance;
}

void PrimitiveParts::Add(Part part) {
    if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
}

void PrimitiveParts::AddTo(GameObject& object, PrimitiveType type) const {
    for (Part part : parts) part(object, type);
}

}  // namespace engine
