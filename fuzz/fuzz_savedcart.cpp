// libFuzzer harness: the savedcart reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("savedcart")
