// libFuzzer harness: the sileanswer reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("sileanswer")
