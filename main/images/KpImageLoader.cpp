#include "KpImageLoader.h"

#include "KpConfig.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageLoaderMPO.h"
#include "KpImageLoaderQt.h"
#include "KpImageLoaderTiff.h"
#include "KpImageSettings.h"
#include "KpPlatformIndependent.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace {

// The loaders of the library, registered in this order on the first use of the registry
// (JPEG, MPO, the toolkit's formats, then TIFF).
void registerBuiltInLoaders()
{
    static KpImageLoaderJPEG jpeg;
    static KpImageLoaderMPO mpo;
    static KpImageLoaderQt qt;
    static KpImageLoaderTiff tiff;

    for (const char* key : {"jpg", "jpeg", ""})
        KpImageLoader::register_for(QString::fromLatin1(key), &jpeg);
    for (const char* key : {"MPO", "mpo"})
        KpImageLoader::register_for(QString::fromLatin1(key), &mpo);
    for (const char* key : {"bmp", "$JPEG", "png", "xpm", "xbm", "mng", "pbm", "pgm", "ppm",
                            "gif"})
        KpImageLoader::register_for(QString::fromLatin1(key), &qt);
    tiff.registerIfSupported(KpImageLoaderTiff::systemSupportsTiff());
}

void ensureBuiltInLoaders()
{
    static const bool done = (registerBuiltInLoaders(), true);
    Q_UNUSED(done);
}

} // namespace

KpImageLoader::KpImageLoader() = default;
KpImageLoader::~KpImageLoader() = default;

QMap<QString, KpImageLoader*>& KpImageLoader::registry()
{
    static QMap<QString, KpImageLoader*> map;
    return map;
}

void KpImageLoader::register_for(const QString& suffix, KpImageLoader* loader)
{
    registry().insert(suffix, loader);
    registry().insert(suffix.toUpper(), loader);
}

KpImageLoader* KpImageLoader::loader(const QString& name)
{
    ensureBuiltInLoaders();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString key = dot < 0 ? name : name.mid(dot + 1);
    const QMap<QString, KpImageLoader*>& map = registry();
    const auto it = map.constFind(key);
    if (it == map.constEnd()) {
        qWarning().noquote() << QStringLiteral("can't load format '%1'").arg(key);
        return nullptr;
    }
    return it.value();
}

QString KpImageLoader::supportedImageFormats()
{
    ensureBuiltInLoaders();
    static const QString formats = [] {
        QString text;
        const QList<QString> keys = registry().keys();
        for (const QString& key : keys) {
            if (key.startsWith(QLatin1Char('$')))
                continue;
            text += QStringLiteral("*.") + key + QLatin1Char(' ');
        }
        return text.trimmed();
    }();
    return formats;
}

bool KpImageLoader::save(QImage* image, QString& path, int quality, QByteArray* exif,
                         QByteArray* icc)
{
    Q_UNUSED(image);
    Q_UNUSED(path);
    Q_UNUSED(quality);
    Q_UNUSED(exif);
    Q_UNUSED(icc);
    return false;
}

QImage* KpImageLoader::loadThumb(QString& path, int width, int height, int* fullWidth,
                                 int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    QImage* full = load(path, exif, icc);
    if (!full)
        return nullptr;
    if (full->isNull()) {
        delete full;
        return nullptr;
    }
    if (fullWidth)
        *fullWidth = full->width();
    if (fullHeight)
        *fullHeight = full->height();
    QImage* thumb = new QImage(
        full->scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    delete full;
    return thumb;
}

void KpImageLoader::reRegister()
{
    qDebug() << "reRegister Parent";
}

// ---- UI icons ---------------------------------------------------------------------------

QString KpImageLoader::iconFileType(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return KpImageSettings::iconExtension();
    return name.mid(dot + 1);
}

QString KpImageLoader::iconToFileName(const QString& name, const QString& type,
                                      const QString& pluginName)
{
    QString fileName = name;
    if (!name.contains(QLatin1Char('.')))
        fileName += QLatin1Char('.') + type;
    const QString relative = QStringLiteral("icons/") + fileName;

    if (!pluginName.isEmpty()) {
        KpConfig* config = KpConfig::instance();
        for (const QString& plugin : {pluginName, QStringLiteral("shared")}) {
            const QString candidate = config->addPluginsResourcePath(relative, plugin);
            if (!candidate.isEmpty() && QFileInfo::exists(candidate))
                return candidate;
        }
    }
    return KpPlatformIndependent::addResourcePath(relative);
}

QPixmap* KpImageLoader::loadIcon(const QString& name, QPixmap* pixmap, const QString& pluginName)
{
    const QString type = iconFileType(name);
    KpImageLoader* first = loader(type);
    if (!first)
        return nullptr;

    QImage* image = first->load(iconToFileName(name, type, pluginName), nullptr, nullptr);
    if (!image || image->isNull()) {
        delete image;
        image = nullptr;
        // A name with its own suffix keeps it; only the type of the file changes.
        const QString base = name.contains(QLatin1Char('.'))
                                 ? name.left(name.lastIndexOf(QLatin1Char('.')))
                                 : name;
        for (const char* fallback : {"xpm", "png"}) {
            const QString fallbackType = QString::fromLatin1(fallback);
            KpImageLoader* other = loader(fallbackType);
            if (!other)
                continue;
            image = other->load(iconToFileName(base, fallbackType, pluginName), nullptr, nullptr);
            if (image && !image->isNull())
                break;
            delete image;
            image = nullptr;
        }
    }
    if (!image)
        return nullptr;

    QPixmap converted = QPixmap::fromImage(*image);
    delete image;
    if (converted.isNull())
        return nullptr;
    if (pixmap) {
        *pixmap = converted;
        return pixmap;
    }
    return new QPixmap(converted);
}

QIcon* KpImageLoader::loadIconSet2(const QString& name, const QString& pluginName,
                                   QPixmap* overlay)
{
    struct Variant
    {
        const char* suffix;
        QIcon::Mode mode;
    };
    const Variant variants[] = {{"", QIcon::Normal},
                                {"_active", QIcon::Active},
                                {"_inactive", QIcon::Disabled}};

    QIcon* icon = nullptr;
    for (const Variant& v : variants) {
        const QString variantName = name + QString::fromLatin1(v.suffix);
        const QString type = iconFileType(name);
        if (!QFileInfo::exists(iconToFileName(variantName, type, pluginName)))
            continue;
        QPixmap* pixmap = loadIcon(variantName, nullptr, pluginName);
        if (!pixmap)
            continue;
        if (overlay && !overlay->isNull()) {
            QPainter painter(pixmap);
            painter.drawPixmap(0, 0, *overlay);
        }
        if (!icon)
            icon = new QIcon;
        icon->addPixmap(*pixmap, v.mode);
        delete pixmap;
    }
    return icon;
}

bool KpImageLoader::iconExists(const QString& name)
{
    return QFileInfo::exists(iconToFileName(name, iconFileType(name)));
}
