#pragma once

// Fine: its own floor.
#include "lower/Plain.h"
#include "upper/Top.h"

struct Base : Top
{
};
