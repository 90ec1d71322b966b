#include "AlbumTestSupport.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImageSettings.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace AlbumTest {

namespace {
QTemporaryDir& scratchDir()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString fixture(const QString& name)
{
    return QStringLiteral(KP_FIXTURE_DIR "/albums/") + name;
}

QString scratch(const QString& sub)
{
    const QString path = sub.isEmpty() ? scratchDir().path() : scratchDir().filePath(sub);
    QDir().mkpath(path);
    return path;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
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
    QDir().mkpath(folder);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).absoluteFilePath(name);
    if (!image.save(path, "JPG", 90))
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
    const QString target = KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    QFile::copy(fixture(QStringLiteral("productlist.xml")), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    KpProductList::resetInstance();
    KpProductList::productList();
}

KpAbstractProduct* product(const QString& id)
{
    return KpProductList::instance()->findProductByID(id);
}

} // namespace AlbumTest
