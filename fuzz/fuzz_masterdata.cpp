// libFuzzer harness: the masterdata reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("masterdata")
