#include "engine/Second.h"
#include "engine/First.h"
