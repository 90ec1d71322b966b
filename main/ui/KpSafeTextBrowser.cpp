#include "KpSafeTextBrowser.h"

#include <QDebug>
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

QVariant KpSafeTextBrowser::loadResource(int type, const QUrl& name)
{
    if (!isAllowedResource(name)) {
        qDebug().noquote() << QStringLiteral("KpSafeTextBrowser::loadResource --- INFO: refused "
                                             "resource \"%1\".")
                                  .arg(name.toString());
        return QVariant();
    }
    return QTextBrowser::loadResource(type, name);
}
