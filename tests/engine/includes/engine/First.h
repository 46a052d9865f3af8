#pragma once
#include "engine/Second.h"
