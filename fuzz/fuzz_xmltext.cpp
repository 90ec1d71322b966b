// libFuzzer harness: the reader of the program's own XML files (see KpFuzzTargets).
#include "KpFuzzTargets.h"

KP_FUZZ_HARNESS("xmltext")
