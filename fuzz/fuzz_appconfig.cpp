// libFuzzer harness: the appconfig reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("appconfig")
