#pragma once
#include "kit/Above.h"
