/*
 * One process-wide list, searched in insertion order: when several entries share an interface, the
 * first added is found.
 */
#include "engine/ServiceTypes.h"

namespace engine {

ServiceTypes& ServiceTypes::Instance() {
    static ServiceTypes types;
    return types;
}

const ServiceTypes::Entry* ServiceTypes::Find(std::type_index type) const {
    for (const Entry& entry : entries)
        if (entry.type == type || entry.as == type) return &entry;
    return nullptr;
}

}  // namespace engine
