// The largest translation of a body per step, read by the solver at run time
// so that the game can change it; the two are changed together.
#include "box2d/b2_common.h"

B2_API float b2_maxTranslation = 2.0f;
B2_API float b2_maxTranslationSquared = 4.0f;
