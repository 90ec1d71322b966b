// libFuzzer harness: the portal reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("portal")
