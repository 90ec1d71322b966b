// libFuzzer harness: the product editor's layout.xml reader (see KpFuzzEditorTargets).
#include "KpFuzzEditorTargets.h"

KP_FUZZ_EDITOR_HARNESS("layoutxml")
