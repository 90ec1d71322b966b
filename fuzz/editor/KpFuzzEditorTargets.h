#ifndef KPFUZZEDITORTARGETS_H
#define KPFUZZEDITORTARGETS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The readers of outside input inside the product editor, each fed with one buffer of bytes,
// as KpFuzzTargets does for the program (the editor is a library of its own and cannot be
// linked beside the program's core).  Corpus folders: fuzz/editor/corpus/<reader>/.
namespace KpFuzzEditorTargets {

// Prepares the process once: application object, a scratch data root with the editor's
// plug-in tree, a fake host, answered message boxes, fatal stops turned into a return.
void setUp();

QStringList readers();

// Feeds the bytes to the named reader; false for an unknown name.
bool feed(const QString& reader, const QByteArray& bytes);

// The body of a libFuzzer entry point: sets up on the first call and feeds; always 0.
int run(const char* reader, const uint8_t* data, size_t size);

} // namespace KpFuzzEditorTargets

#define KP_FUZZ_EDITOR_HARNESS(reader)                                                            \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                           \
    {                                                                                             \
        KpFuzzEditorTargets::setUp();                                                             \
        return 0;                                                                                 \
    }                                                                                             \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                      \
    {                                                                                             \
        return KpFuzzEditorTargets::run(reader, data, size);                                     \
    }

#endif // KPFUZZEDITORTARGETS_H
