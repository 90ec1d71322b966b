// A program without Qt Network and Qt Print Support among its libraries, as the host plug-in
// is at start: calls that wait for a group run when ensure() loads it, in their order, and a
// call made after that runs at once; calls waiting for a group that another library brought
// along run when the program notices it.  Prints one line per step for the launcher test.
#include "KpOnDemandLibraries.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <dlfcn.h>

#include <cstdio>

namespace {

QStringList calls;

void* loadedLibrary(const char* names, int mode)
{
    const QString first = QString::fromLatin1(names).section(QLatin1Char(':'), 0, 0);
    return dlopen(first.toLocal8Bit().constData(), mode);
}

bool isLoaded(const char* names)
{
    void* handle = loadedLibrary(names, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void report(const char* step)
{
    std::printf("%s network=%d printing=%d calls=%s\n", step, isLoaded(KP_ONDEMAND_NETWORK) ? 1 : 0,
                isLoaded(KP_ONDEMAND_PRINTING) ? 1 : 0,
                calls.join(QLatin1Char(',')).toLocal8Bit().constData());
}

} // namespace

int main()
{
    using namespace KpOnDemandLibraries;
    report("start");
    whenLoaded(Network, [] { calls << QStringLiteral("first"); });
    whenLoaded(Network, [] { calls << QStringLiteral("second"); });
    // The program binds to the library's functions on their first call: they must be visible
    // to it by then (here the destructor of QPrinter).
    whenLoaded(Printing, [] {
        calls << (dlsym(RTLD_DEFAULT, "_ZN8QPrinterD1Ev") ? QStringLiteral("printing")
                                                          : QStringLiteral("printing-hidden"));
    });
    report("waiting");
    report(ensure(Network) ? "ensured" : "failed");
    whenLoaded(Network, [] { calls << QStringLiteral("third"); });
    report("later");
    // A plug-in brings Qt Print Support with it, for itself only.
    if (!loadedLibrary(KP_ONDEMAND_PRINTING, RTLD_NOW | RTLD_LOCAL))
        return 1;
    report("brought");
    noticeLoaded();
    report("noticed");
    return 0;
}
