// libFuzzer harness: the varnanswer reader (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("varnanswer")
