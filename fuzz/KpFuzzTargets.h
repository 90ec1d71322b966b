#ifndef KPFUZZTARGETS_H
#define KPFUZZTARGETS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The readers of outside input, each fed with one buffer of bytes.  The libFuzzer harnesses
// (fuzz_<reader>.cpp) and the corpus replay test call the same functions, so an input that
// once broke a reader is replayed on every test run.
//
// Each reader runs in-process with the seams of the tests: a throw-away home and data root,
// message boxes answered with OK, and a fatal stop turned into a return.  A feed returns
// normally for every input; what the reader made of it does not matter here.
namespace KpFuzzTargets {

// Prepares the process once (application object when none exists, temporary home, test lab
// configuration, answered boxes, caught fatal stops).  Safe to call more than once.
void setUp();

// The reader names, each also the name of its corpus folder below fuzz/corpus/.
QStringList readers();

// Feeds the bytes to the named reader; false for an unknown name.
bool feed(const QString& reader, const QByteArray& bytes);

// The body of a libFuzzer entry point: sets up on the first call and feeds; always 0.
int run(const char* reader, const uint8_t* data, size_t size);

// Readers speaking SOAP, each on a context whose transport is a buffer holding the bytes as
// the body of an HTTP answer (KpFuzzSoap*.cpp, apart because the bindings do not share a unit).
void feedOrderServerAnswer(const QByteArray& bytes);
void feedAccountServiceAnswer(const QByteArray& bytes);
// One request to the core API's loopback service (KpFuzzCoreApi.cpp).
void feedCoreApiRequest(const QByteArray& bytes);

} // namespace KpFuzzTargets

// One harness: the libFuzzer entry points for one reader.
#define KP_FUZZ_HARNESS(reader)                                                                   \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                           \
    {                                                                                             \
        KpFuzzTargets::setUp();                                                                   \
        return 0;                                                                                 \
    }                                                                                             \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                      \
    {                                                                                             \
        return KpFuzzTargets::run(reader, data, size);                                           \
    }

#endif // KPFUZZTARGETS_H
