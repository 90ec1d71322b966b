// libFuzzer harness: the reorder reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("reorder")
