// libFuzzer harness: the zip reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("zip")
