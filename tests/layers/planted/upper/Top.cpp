#include "upper/Top.h"
#include "lower/Base.h"
