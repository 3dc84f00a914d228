#pragma once

// Everything in engine/math at once.
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
