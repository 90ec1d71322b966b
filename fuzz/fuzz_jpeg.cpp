// libFuzzer harness: the jpeg reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("jpeg")
