// libFuzzer harness: the catalogue reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("catalogue")
