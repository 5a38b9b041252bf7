#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"

// Not built yet: the frame passes unchanged.
void runTickMotion(CWatermarkMotioner &, int) {}
