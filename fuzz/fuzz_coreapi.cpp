// libFuzzer harness: the coreapi reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("coreapi")
