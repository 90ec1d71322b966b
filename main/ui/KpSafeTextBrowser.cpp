#include "KpSafeTextBrowser.h"

#include "KpLumoraController.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

KpSafeTextBrowser::KpSafeTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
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

bool KpSafeTextBrowser::allowsResource(const QUrl& name) const
{
    if (isAllowedResource(name))
        return true;
    if (myAllowedFolders.isEmpty())
        return false;
    QUrl url = name;
    if (url.isRelative() && source().isLocalFile())
        url = source().resolved(name);
    if (!url.isLocalFile())
        return false;
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (const QString& folder : myAllowedFolders) {
        if (path.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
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
    if (!allowsResource(name)) {
        qDebug().noquote() << QStringLiteral("KpSafeTextBrowser::loadResource --- INFO: refused "
                                             "resource \"%1\".")
                                  .arg(name.toString());
        return QVariant();
    }
    if (type == QTextDocument::HtmlResource && !isAllowedResource(name)) {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return QVariant();
        return decodeText(file.readAll());
    }
    return QTextBrowser::loadResource(type, name);
}

void KpSafeTextBrowser::openLinksThroughController()
{
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
        KpLumoraController::instance()->openLink(link.toString());
    });
}
