#include "AlbumTestSupport.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImageSettings.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QSize>
#include <QtTest/QTest>

namespace AlbumTest {

QString fixture(const QString& name)
{
    return KpTestSupport::fixturePath(QStringLiteral("albums/") + name);
}

QString scratch(const QString& sub)
{
    const QString path = KpTestSupport::scratchPath(sub);
    QDir().mkpath(path);
    return path;
}

QStringList tree(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        entries << root.relativeFilePath(it.next());
    entries.sort();
    return entries;
}

void initEnvironment()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpApplicationConfig::setInstance(new KpApplicationConfig(fixture(QStringLiteral("config.xml"))));
    KpConfig::instance();
    KpImageSettings::setStoreRoot(scratch(QStringLiteral("store")));
    KpImageSettings::setThumbSize(40, 30);
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
}

QString makeJpeg(const QString& folder, const QString& name, int width, int height,
                 const QColor& colour)
{
    const QString path = QDir(folder).absoluteFilePath(name);
    if (!KpTestSupport::writeJpeg(path, QSize(width, height), colour, 90))
        return QString();
    return path;
}

QStringList makeJpegs(const QString& folder, int n, int width, int height)
{
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << makeJpeg(folder, QString::asprintf("p%03d.jpg", i), width, height,
                          QColor((i * 37) % 256, (i * 91) % 256, (i * 13) % 256));
    return paths;
}

void installCatalogue()
{
    KpTestSupport::installConfigFile(fixture(QStringLiteral("productlist.xml")),
                                     QStringLiteral("productlist.xml"));
    KpProductList::resetInstance();
    KpProductList::productList();
}

KpAbstractProduct* product(const QString& id)
{
    return KpProductList::instance()->findProductByID(id);
}

} // namespace AlbumTest
