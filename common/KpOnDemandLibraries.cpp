#include "KpOnDemandLibraries.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <dlfcn.h>

#include <mutex>
#include <utility>
#include <vector>

#ifndef KP_ONDEMAND_SOAP
#define KP_ONDEMAND_SOAP ""
#endif
#ifndef KP_ONDEMAND_TIFF
#define KP_ONDEMAND_TIFF ""
#endif
#ifndef KP_ONDEMAND_EXIF
#define KP_ONDEMAND_EXIF ""
#endif
#ifndef KP_ONDEMAND_PRINTING
#define KP_ONDEMAND_PRINTING ""
#endif
#ifndef KP_ONDEMAND_NETWORK
#define KP_ONDEMAND_NETWORK ""
#endif

namespace KpOnDemandLibraries {

namespace {

std::mutex loadLock;
bool loaded[Network + 1] = {};
// Calls waiting for their group (whenLoaded).
std::vector<std::function<void()>> waiting[Network + 1];

// The module this code is part of (the host plug-in, or a program that links it).
void anchor() {}

// The file names the group loads: the libraries' sonames found when the program was built.
QStringList libraries(Group group)
{
    const char* names = "";
    switch (group) {
    case Soap: names = KP_ONDEMAND_SOAP; break;
    case Tiff: names = KP_ONDEMAND_TIFF; break;
    case Exif: names = KP_ONDEMAND_EXIF; break;
    case Printing: names = KP_ONDEMAND_PRINTING; break;
    case Network: names = KP_ONDEMAND_NETWORK; break;
    }
    return QString::fromLatin1(names).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// True when every library of the group is in the process already (not loading any).  They
// are then taken over as if loaded here: a plug-in that brought them loaded them for itself
// only, so their symbols are made visible to the whole program (which binds to them on the
// first call) and they stay when that plug-in is unloaded.
bool takeOverIfThere(Group group)
{
    const QStringList names = libraries(group);
    for (const QString& name : names) {
        void* handle = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return false;
        dlclose(handle);
    }
    for (const QString& name : names)
        dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
    return true;
}

bool load(Group group, QString* error)
{
    if (loaded[group])
        return true;
    if (group == Soap) {
        // The SOAP runtime calls back into the program that uses it (its namespace table and
        // the header and fault serializers): the plug-in's exported symbols must be visible
        // to it.  A program that links this code directly already shows them.
        Dl_info self;
        if (dladdr(reinterpret_cast<void*>(&anchor), &self) && self.dli_fname)
            dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
    }
    for (const QString& name : libraries(group)) {
        if (!dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_GLOBAL)) {
            const char* reason = dlerror();
            const QString text = reason ? QString::fromLocal8Bit(reason) : name;
            qWarning().noquote() << "KpOnDemandLibraries::ensure --- WARNING: cannot load" << name
                                 << ":" << text;
            if (error)
                *error = text;
            return false;
        }
    }
    loaded[group] = true;
    return true;
}

} // namespace

bool ensure(Group group, QString* error)
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> locked(loadLock);
        if (!load(group, error))
            return false;
        calls.swap(waiting[group]);
    }
    // Outside the lock: a call may use the group's libraries, which may ask for it again.
    for (const std::function<void()>& call : calls)
        call();
    return true;
}

void whenLoaded(Group group, std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> locked(loadLock);
        if (!loaded[group] && takeOverIfThere(group))
            loaded[group] = true;
        if (!loaded[group]) {
            waiting[group].push_back(std::move(call));
            return;
        }
    }
    call();
}

void noticeLoaded()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> locked(loadLock);
        for (int group = Soap; group <= Network; ++group) {
            if (waiting[group].empty() || !takeOverIfThere(Group(group)))
                continue;
            loaded[group] = true;
            for (std::function<void()>& call : waiting[group])
                calls.push_back(std::move(call));
            waiting[group].clear();
        }
    }
    for (const std::function<void()>& call : calls)
        call();
}

} // namespace KpOnDemandLibraries
