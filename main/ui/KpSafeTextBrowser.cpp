#include "KpSafeTextBrowser.h"

#include "KpLumoraController.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

namespace {

// Whether the bytes hold a drawing (SVG): its decoder reads the pictures it refers to itself,
// any local file by its name, past every check of the browser.  A drawing is shown as no
// picture.
bool isDrawing(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format().startsWith("svg");
}

// The bytes a "data:" address carries.
QByteArray dataOf(const QUrl& address)
{
    const QByteArray text = address.path(QUrl::FullyEncoded).toLatin1();
    const int comma = int(text.indexOf(','));
    if (comma < 0)
        return QByteArray();
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return text.left(comma).endsWith(";base64") ? QByteArray::fromBase64(bytes) : bytes;
}

QImage noPicture()
{
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    return nothing;
}

// The browser's document: every resource it needs goes through the browser's check.  Qt's own
// document would otherwise read a local file by itself whenever the browser refused it (a
// picture given as a plain absolute path, for example), and its picture drawing would load the
// named file directly when it got no picture; a refused picture therefore becomes an empty
// one.  Inline "data:" pictures carry their bytes in the text; a drawing among them, which
// would reach files by the names it holds, is shown as no picture, as is one the browser gives.
class KpSafeTextDocument : public QTextDocument
{
public:
    explicit KpSafeTextDocument(KpSafeTextBrowser* browser) : QTextDocument(browser), myBrowser(browser) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        QVariant resource;
        const bool picture = type == QTextDocument::ImageResource;
        if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
            // The document decodes the bytes of an inline picture itself, a drawing too.
            if (picture && isDrawing(dataOf(name)))
                return noPicture();
            resource = QTextDocument::loadResource(type, name);
        } else if (myBrowser) {
            resource = myBrowser->loadResource(type, name);
        }
        // A picture's bytes are decoded here, once, and the document draws that picture.
        if (picture && resource.userType() == QMetaType::QByteArray) {
            const QByteArray bytes = resource.toByteArray();
            resource = isDrawing(bytes) ? QImage() : QImage::fromData(bytes);
        }
        if (picture && !isPicture(resource))
            return noPicture();
        return resource;
    }

    static bool isPicture(const QVariant& resource)
    {
        if (resource.userType() == QMetaType::QImage)
            return !resource.value<QImage>().isNull();
        if (resource.userType() == QMetaType::QPixmap)
            return !resource.value<QPixmap>().isNull();
        return false;
    }

private:
    KpSafeTextBrowser* myBrowser;
};

} // namespace

KpSafeTextBrowser::KpSafeTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setDocument(new KpSafeTextDocument(this));
    setOpenExternalLinks(false);
    setOpenLinks(false);
    setReadOnly(true);
    setSearchPaths(QStringList());
}

bool KpSafeTextBrowser::isAllowedResource(const QUrl& name)
{
    const QString scheme = name.scheme().toLower();
    if (scheme == QLatin1String("qrc"))
        return true;
    // ":/..." names a compiled-in resource as well; it parses as a relative path.
    return scheme.isEmpty() && name.path().startsWith(QLatin1String(":/"));
}

void KpSafeTextBrowser::setAllowedFolders(const QStringList& folders)
{
    myAllowedFolders.clear();
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && !myAllowedFolders.contains(canonical))
            myAllowedFolders.append(canonical);
    }
}

QString KpSafeTextBrowser::localPathOf(const QUrl& name) const
{
    // Every form a local file can take: a file URL, a plain absolute path, and a relative
    // name, which counts only against a document shown from a local file.
    QUrl url = name;
    if (url.scheme().isEmpty() && !url.path().startsWith(QLatin1Char('/'))) {
        if (!source().isLocalFile())
            return QString();
        url = source().resolved(name);
    }
    if (url.scheme().isEmpty())
        return url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return QString();
}

QString KpSafeTextBrowser::allowedLocalFile(const QUrl& name) const
{
    if (myAllowedFolders.isEmpty())
        return QString();
    const QString local = localPathOf(name);
    if (local.isEmpty())
        return QString();
    const QString path = QFileInfo(local).canonicalFilePath();
    if (path.isEmpty())
        return QString();
    for (const QString& folder : myAllowedFolders) {
        if (path.startsWith(folder + QLatin1Char('/')))
            return path;
    }
    return QString();
}

bool KpSafeTextBrowser::allowsResource(const QUrl& name) const
{
    return isAllowedResource(name) || !allowedLocalFile(name).isEmpty();
}

QString KpSafeTextBrowser::decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QVariant KpSafeTextBrowser::loadResource(int type, const QUrl& name)
{
    if (isAllowedResource(name))
        return QTextBrowser::loadResource(type, name);
    // The file that was checked, and no other.
    const QString path = allowedLocalFile(name);
    if (path.isEmpty()) {
        qDebug().noquote() << QStringLiteral("KpSafeTextBrowser::loadResource --- INFO: refused "
                                             "resource \"%1\".")
                                  .arg(name.toString());
        return QVariant();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray bytes = file.readAll();
    if (type == QTextDocument::HtmlResource)
        return decodeText(bytes);
    return bytes;
}

void KpSafeTextBrowser::openLinksThroughController()
{
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
        KpLumoraController::instance()->openLink(link.toString());
    });
}
