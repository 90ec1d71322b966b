// libFuzzer harness: the tiff reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("tiff")
