// libFuzzer harness: the mpo reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("mpo")
