// libFuzzer harness: the cpr reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("cpr")
