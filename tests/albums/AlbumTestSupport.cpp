/*
 * Prepares the process in which album tests run and makes the picture files they read.
 * initEnvironment() comes first, because it sets the configuration, the image store and the answer
 * of message boxes for the whole process. The makers write into a folder the caller names, such as
 * one from scratch(), and answer the absolute path, or an empty string when writing fails.
 * installCatalogue() has to run before product() can find the fixture's products.
 */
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
    // QDirIterator promises no order, so the sorting is what lets a test compare two listings.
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

namespace {

// Builds one PNG chunk: big-endian length, four-letter type, data, big-endian CRC. The length
// counts the data alone, while the CRC covers type and data, which is why its loop starts at byte
// 4.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((length >> shift) & 0xff));
    chunk.append(type, 4);
    chunk.append(data);
    quint32 crc = 0xffffffffu;   // CRC-32 of type and data
    for (int i = 4; i < chunk.size(); ++i) {
        crc ^= uchar(chunk[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((crc >> shift) & 0xff));
    return chunk;
}

} // namespace

QString makeOversizedPng(const QString& folder, const QString& name)
{
    // 16385 is 0x4001, so each side goes into the header as the bytes 0, 0, 0x40, 0x01. A row
    // takes one filter byte plus (16385 + 7) / 8 = 2049 bytes of pixels, 2050 in all.
    const int side = 16385;
    QByteArray header;
    for (int i = 0; i < 2; ++i)
        header.append(char(0)).append(char(0)).append(char(side >> 8)).append(char(side & 0xff));
    header.append(char(1)).append(char(0)).append(3, '\0');   // 1-bit grey
    // Every row: filter 0 and zero bits.
    const QByteArray rows(qsizetype(side) * (1 + (side + 7) / 8), '\0');
    const QByteArray packed = qCompress(rows, 9).mid(4);   // the zlib stream without Qt's length
    const QString path = QDir(folder).absoluteFilePath(name);
    if (!writeFile(path, QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                             + pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray())))
        return QString();
    return path;
}

QStringList makeJpegs(const QString& folder, int n, int width, int height)
{
    // The three-digit number keeps name order equal to creation order up to p999. A picture that
    // could not be written leaves an empty string in its place, so the list still has n entries.
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << makeJpeg(folder, QString::asprintf("p%03d.jpg", i), width, height,
                          QColor((i * 37) % 256, (i * 91) % 256, (i * 13) % 256));
    return paths;
}

void installCatalogue()
{
    // The file is installed before the reset, so that the list read afterwards finds the fixture.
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
