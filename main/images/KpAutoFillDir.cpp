/*
 * Puts picture files into one of several orders, chosen by name. The first call of
 * KpAutoFillDirFactory::instance() builds the strategies, whose constructors enter them in one
 * shared registry; getList and createAutoFillDir then read it. Each strategy sorts either a
 * folder, which it lists first, or a given list of paths, and the two can follow different rules.
 */
#include "KpAutoFillDir.h"

#include "KpExif.h"
#include "KpTR.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QMultiMap>

#include <memory>

namespace {

// A function-local static exists from its first use, so strategies can register while the factory
// is still being built.
QList<KpAutoFillDirAbstract*>& registry()
{
    static QList<KpAutoFillDirAbstract*> strategies;
    return strategies;
}

// entryList gives bare file names, which the strategy then turns into absolute paths without
// changing their order.
QStringList listFolder(KpAutoFillDirAbstract* strategy, QDir folder, QDir::SortFlags order)
{
    return strategy->makeAbsolutePath(folder, folder.entryList(QDir::Files, order));
}

// A QMultiMap iterates by ascending key, and among equal keys from the last inserted to the first.
template <class Key>
QStringList valuesInKeyOrder(const QMultiMap<Key, QString>& map)
{
    QStringList result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result << it.value();
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------

KpAutoFillDirAbstract::KpAutoFillDirAbstract() : QObject(nullptr) {}
KpAutoFillDirAbstract::~KpAutoFillDirAbstract() = default;

void KpAutoFillDirAbstract::registerIf(bool registerMe)
{
    if (registerMe)
        KpAutoFillDirFactory::registerMe(this);
}

bool KpAutoFillDirAbstract::matches(const QString& text)
{
    return text == name() || text == internalName();
}

QStringList KpAutoFillDirAbstract::makeAbsolutePath(QDir folder, QStringList names)
{
    QStringList paths;
    for (const QString& name : std::as_const(names))
        paths << folder.absoluteFilePath(name);
    return paths;
}

// ---------------------------------------------------------------------------------------------

KpAutoFillDirFileDate::KpAutoFillDirFileDate(bool registerMe) { registerIf(registerMe); }

QString KpAutoFillDirFileDate::name()
{
    return KpTR::TRANSLATE(tr("Date of file"), tr("@Dateidatum"));
}

QStringList KpAutoFillDirFileDate::sort(QDir folder)
{
    return listFolder(this, folder, QDir::Time);
}

QStringList KpAutoFillDirFileDate::sort(QStringList paths)
{
    // Equal keys: the later path is put ahead of the earlier ones.
    QMultiMap<QDateTime, QString> byTime;
    for (const QString& path : std::as_const(paths)) {
        const QFileInfo info(path);
        // A birth time and a substituted modification time are compared as equals within one list.
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.lastModified();
        byTime.insert(created, path);
    }
    return valuesInKeyOrder(byTime);
}

// ---------------------------------------------------------------------------------------------

KpAutoFillDirExifDate::KpAutoFillDirExifDate(bool registerMe)
    : lister(new KpAutoFillDirFileDate(false))
{
    // Only this object registers; its private lister was built with false, otherwise the file date
    // strategy would appear twice.
    registerIf(registerMe);
}

KpAutoFillDirExifDate::~KpAutoFillDirExifDate()
{
    delete lister;
}

QString KpAutoFillDirExifDate::name()
{
    return KpTR::TRANSLATE(tr("Time of capture"), tr("@Aufnahmezeitpunkt"));
}

QStringList KpAutoFillDirExifDate::sort(QDir folder)
{
    // The lister delivers newest files first, so pictures without a capture time keep that order
    // at the end, while those sharing a capture time come out reversed, oldest file first.
    return sort(lister->sort(folder));
}

QStringList KpAutoFillDirExifDate::sort(QStringList paths)
{
    std::unique_ptr<KpPLUGIN::KpExif> exif(KpPLUGIN::KpExif::tryNew());
    QMultiMap<QDateTime, QString> byCapture;
    QStringList undated;
    for (const QString& path : std::as_const(paths)) {
        QDateTime captured;
        // Without an EXIF reader, or when a file's content cannot be set, the date stays invalid
        // and the path counts as undated. Paths a (2020), b (no date), c (2019) give c, a, b.
        if (exif && exif->setContent(path))
            captured = exif->dateTimeOriginal();
        if (captured.isValid())
            byCapture.insert(captured, path);
        else
            undated << path;
    }
    return valuesInKeyOrder(byCapture) + undated;
}

// ---------------------------------------------------------------------------------------------

KpAutoFillDirFileName::KpAutoFillDirFileName(bool registerMe) { registerIf(registerMe); }

QString KpAutoFillDirFileName::name()
{
    return KpTR::TRANSLATE(tr("Filename"), tr("@Dateiname"));
}

QStringList KpAutoFillDirFileName::sort(QDir folder)
{
    return listFolder(this, folder, QDir::Name | QDir::LocaleAware);
}

QStringList KpAutoFillDirFileName::sort(QStringList paths)
{
    QMultiMap<QString, QString> byName;
    // baseName() stops at the first dot, so img.1.jpg and img.2.jpg share the key img and the
    // second comes out first. Keys compare by character code, not by locale as in a folder: Z
    // sorts before a.
    for (const QString& path : std::as_const(paths))
        byName.insert(QFileInfo(path).baseName(), path);
    return valuesInKeyOrder(byName);
}

// ---------------------------------------------------------------------------------------------

KpAutoFillDirUnsorted::KpAutoFillDirUnsorted(bool registerMe) { registerIf(registerMe); }

QString KpAutoFillDirUnsorted::name()
{
    return KpTR::TRANSLATE(tr("Unsorted"), tr("@Unsortiert"));
}

QStringList KpAutoFillDirUnsorted::sort(QDir folder)
{
    return listFolder(this, folder, QDir::Name | QDir::LocaleAware);
}

QStringList KpAutoFillDirUnsorted::sort(QStringList paths)
{
    return paths;
}

// ---------------------------------------------------------------------------------------------

KpAutoFillDirFactory* KpAutoFillDirFactory::instance()
{
    // The order of these statics is the order of getList, and the first one is the fallback of
    // createAutoFillDir. Their constructors reach the static registerMe, which must not call
    // instance(): that would re-enter this initialisation.
    static KpAutoFillDirFactory* factory = [] {
        // Registered here rather than by static objects: a static library would drop them.
        static KpAutoFillDirExifDate exifDate(true);
        static KpAutoFillDirFileDate fileDate(true);
        static KpAutoFillDirFileName fileName(true);
        static KpAutoFillDirUnsorted unsorted(true);
        return new KpAutoFillDirFactory();
    }();
    return factory;
}

// The registry keeps the bare pointer and nothing removes it, so a registered strategy must
// outlive every lookup.
void KpAutoFillDirFactory::registerMe(KpAutoFillDirAbstract* strategy)
{
    registry().append(strategy);
}

QStringList KpAutoFillDirFactory::getList()
{
    QStringList names;
    for (KpAutoFillDirAbstract* strategy : std::as_const(registry()))
        names << strategy->name();
    return names;
}

KpAutoFillDirAbstract* KpAutoFillDirFactory::createAutoFillDir(const QString& name)
{
    // The first match in registration order wins. The result is the shared registered object, not
    // a new one.
    for (KpAutoFillDirAbstract* strategy : std::as_const(registry())) {
        if (strategy->matches(name))
            return strategy;
    }
    qDebug().noquote() << "No valid Sorter found for " + name;
    return registry().isEmpty() ? nullptr : registry().first();
}
