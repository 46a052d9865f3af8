#include "engine/ServiceTypes.h"

namespace engine {

ServiceTypes& ServiceTypes::Instance() {
    static ServiceTypes types;
    return types;
}

}  // namespace engine
