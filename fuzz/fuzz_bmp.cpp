// libFuzzer harness: the bmp reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("bmp")
