// The ZIP reader against archives laid out as other writers lay them out: names without the
// UTF-8 flag, ZIP64 fields and data descriptors, and the size bounds of many small and of
// single highly compressible entries.  The archives are built byte by byte here.

#include "AlbumTestSupport.h"

#include "KpConfig.h"
#include "KpZIP.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <zlib.h>

namespace {

QByteArray le(quint64 value, int bytes)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char(value >> (8 * i));
    return b;
}

QByteArray rawDeflate(const QByteArray& data)
{
    z_stream s = {};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.truncate(int(s.total_out));
    deflateEnd(&s);
    return out;
}

// How a writer lays out its entries.
enum class Layout {
    Classic,        // sizes in the local and central headers, no ZIP64
    Streaming64,    // a streaming writer: data descriptors with 64-bit sizes, every size and
                    // offset of the directory in the ZIP64 field, a ZIP64 end record whose
                    // 32-bit twins still hold the true values
    FullExtra64,    // a writer that always puts all three values into the ZIP64 field but marks
                    // only the offset 0xFFFFFFFF
};

struct RawEntry
{
    QByteArray name;
    QByteArray data;
    quint16 madeBy = 0x031e;   // host 3 (Unix), version 3.0
    quint16 flag = 0;
    quint64 declaredSize = 0;   // not 0: the uncompressed size the directory states
};

QByteArray buildZip(const QList<RawEntry>& entries, Layout layout, const QByteArray& before = QByteArray())
{
    QByteArray body;
    QByteArray directory;
    for (const RawEntry& e : entries) {
        const QByteArray packed = rawDeflate(e.data);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        const quint64 size = e.declaredSize ? e.declaredSize : quint64(e.data.size());
        const quint64 offset = quint64(body.size());
        const bool streaming = layout == Layout::Streaming64;
        const quint16 flag = e.flag | (streaming ? 0x08 : 0);
        QByteArray local = le(0x04034b50, 4) + le(45, 2) + le(flag, 2) + le(8, 2) + le(0, 4);
        if (streaming)
            local += le(0, 4) + le(0, 4) + le(0, 4);
        else if (layout == Layout::FullExtra64)
            local += le(crc, 4) + le(0xffffffffu, 4) + le(0xffffffffu, 4);
        else
            local += le(crc, 4) + le(quint64(packed.size()), 4) + le(size, 4);
        QByteArray localExtra;
        if (streaming)
            localExtra = le(1, 2) + le(16, 2) + le(0, 8) + le(0, 8);
        else if (layout == Layout::FullExtra64)
            localExtra = le(1, 2) + le(16, 2) + le(size, 8) + le(quint64(packed.size()), 8);
        local += le(quint64(e.name.size()), 2) + le(quint64(localExtra.size()), 2) + e.name + localExtra;
        body += local + packed;
        if (streaming)
            body += le(0x08074b50, 4) + le(crc, 4) + le(quint64(packed.size()), 8) + le(size, 8);

        QByteArray extra;
        quint64 size32 = size;
        quint64 packed32 = quint64(packed.size());
        quint64 offset32 = offset;
        if (streaming) {
            size32 = packed32 = offset32 = 0xffffffffu;
            extra = le(1, 2) + le(24, 2) + le(size, 8) + le(quint64(packed.size()), 8) + le(offset, 8);
        } else if (layout == Layout::FullExtra64) {
            offset32 = 0xffffffffu;
            extra = le(1, 2) + le(24, 2) + le(size, 8) + le(quint64(packed.size()), 8) + le(offset, 8);
        }
        directory += le(0x02014b50, 4) + le(e.madeBy, 2) + le(45, 2) + le(flag, 2) + le(8, 2) + le(0, 4)
                     + le(crc, 4) + le(packed32, 4) + le(size32 & 0xffffffffu, 4)
                     + le(quint64(e.name.size()), 2) + le(quint64(extra.size()), 2) + le(0, 2) + le(0, 2)
                     + le(0, 2) + le(quint64(0100644) << 16, 4) + le(offset32, 4) + e.name + extra;
    }
    const quint64 directoryOffset = quint64(body.size());
    QByteArray bytes = body + directory;
    if (layout == Layout::Streaming64) {
        const quint64 recordOffset = quint64(bytes.size());
        bytes += le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4)
                 + le(quint64(entries.size()), 8) + le(quint64(entries.size()), 8)
                 + le(quint64(directory.size()), 8) + le(directoryOffset, 8);
        bytes += le(0x07064b50, 4) + le(0, 4) + le(recordOffset, 8) + le(1, 4);
    }
    bytes += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(quint64(entries.size()), 2)
             + le(quint64(entries.size()), 2) + le(quint64(directory.size()), 4) + le(directoryOffset, 4)
             + le(0, 2);
    return before + bytes;
}

QByteArray text(int size)
{
    QByteArray data(size, '\0');
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char('a' + x % 26);
    }
    return data;
}

} // namespace

class TestZipReaderLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AlbumTest::initEnvironment(); }

    // Names without the UTF-8 flag: UTF-8 when the bytes are valid UTF-8 (what macOS and
    // Unix archivers write), code page 437 otherwise.
    void namesWithoutTheFlag_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("madeBy");
        QTest::addColumn<QString>("name");
        QTest::newRow("UTF-8 from a Unix host") << QByteArray("\xe4\xb8\x96\xe7\x95\x8c.txt") << 0x031e
                                               << QStringLiteral("世界.txt");
        QTest::newRow("UTF-8 from macOS") << QByteArray("M\xc3\xbcll/Gr\xc3\xbc\xc3\x9f" "e.txt") << 0x1314
                                         << QStringLiteral("Müll/Grüße.txt");
        QTest::newRow("UTF-8 from an MS-DOS host") << QByteArray("Caf\xc3\xa9.txt") << 0x0014
                                                  << QStringLiteral("Café.txt");
        QTest::newRow("code page 437 from an MS-DOS host") << QByteArray("M\x81ll.txt") << 0x0014
                                                          << QStringLiteral("Müll.txt");
        QTest::newRow("code page 437 from a Unix host") << QByteArray("Gr\x81\xe1" "e.txt") << 0x031e
                                                       << QStringLiteral("Grüße.txt");
    }

    void namesWithoutTheFlag()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, madeBy);
        QFETCH(QString, name);
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("names.zip");
        RawEntry e{ raw, "content" };
        e.madeBy = quint16(madeBy);
        QVERIFY(AlbumTest::writeFile(zip, buildZip({ e }, Layout::Classic)));
        const QString target = work.filePath("target");
        QVERIFY(KpZIP::unzip(zip, target, false));
        const QString folder = name.contains('/') ? name.section('/', 0, 0) : QString();
        QStringList tree{ name };
        if (!folder.isEmpty())
            tree.prepend(folder);
        QCOMPARE(AlbumTest::tree(target), tree);
        QCOMPARE(AlbumTest::readFile(target + "/" + name), QByteArray("content"));
    }

    // ZIP64 as other writers lay it out: sizes and offsets in the ZIP64 field whenever it
    // holds them, data descriptors after the data, data before the archive.
    void zip64Layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("classic") << int(Layout::Classic) << QByteArray();
        QTest::newRow("streaming writer, data descriptors") << int(Layout::Streaming64) << QByteArray();
        QTest::newRow("streaming writer after a stub") << int(Layout::Streaming64) << QByteArray(1000, 'S');
        QTest::newRow("every value in the ZIP64 field") << int(Layout::FullExtra64) << QByteArray();
    }

    void zip64Layouts()
    {
        QFETCH(int, layout);
        QFETCH(QByteArray, before);
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("in.zip");
        const QByteArray big = text(300 * 1024);
        QVERIFY(AlbumTest::writeFile(zip, buildZip({ { "README", "read me\n" }, { "dir/", "" },
                                                     { "dir/big.txt", big } },
                                                   Layout(layout), before)));
        const QString target = work.filePath("target");
        QVERIFY(KpZIP::unzip(zip, target, false));
        QCOMPARE(AlbumTest::tree(target), QStringList({ "README", "dir", "dir/big.txt" }));
        QCOMPARE(AlbumTest::readFile(target + "/README"), QByteArray("read me\n"));
        QCOMPARE(AlbumTest::readFile(target + "/dir/big.txt"), big);
    }

    // Sizes that the ZIP64 field declares are the sizes: 5 GiB declared is refused before
    // anything is written, whatever the low 32 bits say; an entry that unpacks to more or
    // less than it declares is damaged.
    void declaredSizes_data()
    {
        QTest::addColumn<quint64>("declared");
        QTest::addColumn<QString>("warning");
        QTest::newRow("above 4 GiB declared") << (Q_UINT64_C(5) << 30) + 8 << "unpacks to more than 2147483648 bytes";
        QTest::newRow("less than it holds") << quint64(4) << "entry 'README' of \\S+ is damaged";
        QTest::newRow("more than it holds") << quint64(100) << "entry 'README' of \\S+ is damaged";
    }

    void declaredSizes()
    {
        QFETCH(quint64, declared);
        QFETCH(QString, warning);
        KpZIP::setLimits(-1, KpZIP::maximumEntries());
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("in.zip");
        RawEntry e{ "README", "read me\n" };
        e.declaredSize = declared;
        QVERIFY(AlbumTest::writeFile(zip, buildZip({ e }, Layout::Streaming64)));
        const QString target = work.filePath("target");
        QDir().mkpath(target);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!KpZIP::unzip(zip, target, false));
        QCOMPARE(AlbumTest::tree(target), QStringList());
    }

    // Many small entries that together unpack far beyond the archive's own size are refused
    // before anything is written; one highly compressible entry of sound size passes, a
    // second one or a huge one does not.
    void packingBounds_data()
    {
        QTest::addColumn<int>("smallEntries");     // entries of 1 MiB of zeros
        QTest::addColumn<int>("denseMiB");         // entries of that many MiB of zeros (0: none)
        QTest::addColumn<int>("denseEntries");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("40 entries of 1 MiB: 40 MiB from 40 KiB") << 40 << 0 << 0 << false;
        QTest::newRow("10 entries of 1 MiB: within 16 MiB") << 10 << 0 << 0 << true;
        QTest::newRow("one white background of 18 MiB") << 0 << 18 << 1 << true;
        QTest::newRow("two white backgrounds of 18 MiB") << 0 << 18 << 2 << false;
        QTest::newRow("one background and small files") << 8 << 18 << 1 << true;
    }

    void packingBounds()
    {
        QFETCH(int, smallEntries);
        QFETCH(int, denseMiB);
        QFETCH(int, denseEntries);
        QFETCH(bool, accepted);
        QList<RawEntry> entries;
        const QByteArray mib(1024 * 1024, '\0');
        for (int i = 0; i < smallEntries; ++i)
            entries.append({ "small" + QByteArray::number(i) + ".bin", mib });
        const QByteArray dense(denseMiB * 1024 * 1024, '\xff');
        for (int i = 0; i < denseEntries; ++i)
            entries.append({ "background" + QByteArray::number(i) + ".bmp", dense });
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("in.zip");
        QVERIFY(AlbumTest::writeFile(zip, buildZip(entries, Layout::Classic)));
        const QString target = work.filePath("target");
        QDir().mkpath(target);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("times its (own|packed) size; archive refused"));
        qint64 largestFile = 0;
        const bool unpacked = KpZIP::unzip(zip, target, false);
        QCOMPARE(unpacked, accepted);
        if (accepted) {
            QCOMPARE(AlbumTest::tree(target).size(), smallEntries + denseEntries);
            for (const QString& file : AlbumTest::tree(target))
                largestFile = qMax(largestFile, QFileInfo(target + "/" + file).size());
            QCOMPARE(largestFile, qint64(denseMiB ? denseMiB : 1) * 1024 * 1024);
        } else {
            QCOMPARE(AlbumTest::tree(target), QStringList());
        }
    }
};

QTEST_MAIN(TestZipReaderLayouts)
#include "tst_zipreader.moc"
