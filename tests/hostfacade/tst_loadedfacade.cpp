// libKpLumora loaded as the launcher loads it and used only through the host interface:
// the product-editor property map, the developer-mode preference, the unit conversion
// factor and the pictures of tools. Each configuration runs in a process of its own (the
// library's settings are read once per process): this test starts itself with "probe".

#include "KpLumoraInterface.h"
#include "TiffWriting.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtXml/QDomDocument>

#include <functional>
#include <memory>

#ifndef KP_LUMORA_PLUGIN
#define KP_LUMORA_PLUGIN KP_APP_DIR "/Plugins/main/libKpLumora.so"
#endif

namespace {

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

bool editXml(const QString& path, const std::function<void(QDomDocument&)>& edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&file))
        return false;
    file.close();
    edit(document);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(document.toByteArray(1));
    return true;
}

QDomElement productElement(QDomDocument& document, const QString& productID)
{
    for (QDomElement p = document.documentElement().firstChildElement(QStringLiteral("product"));
         !p.isNull(); p = p.nextSiblingElement(QStringLiteral("product"))) {
        if (p.firstChildElement(QStringLiteral("productID")).text() == productID)
            return p;
    }
    return QDomElement();
}

QDomElement textElement(QDomDocument& document, const QString& name, const QString& text)
{
    QDomElement e = document.createElement(name);
    e.appendChild(document.createTextNode(text));
    return e;
}

// A flat PNG (RGB, or 1-bit grey when bilevel), written without the toolkit's writer.
QByteArray flatPng(int width, int height, bool bilevel)
{
    auto big32 = [](QByteArray& out, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    auto chunk = [&big32](const char* type, const QByteArray& data) {
        QByteArray c;
        big32(c, quint32(data.size()));
        c.append(type, 4);
        c.append(data);
        quint32 crc = 0xffffffffu;
        for (int i = 4; i < c.size(); ++i) {
            crc ^= uchar(c[i]);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        big32(c, crc ^ 0xffffffffu);
        return c;
    };
    QByteArray header;
    big32(header, quint32(width));
    big32(header, quint32(height));
    header.append(char(bilevel ? 1 : 8)).append(char(bilevel ? 0 : 2)).append(3, '\0');
    QByteArray row(1, '\0');
    if (bilevel)
        row.append((width + 7) / 8, '\0');
    else
        for (int x = 0; x < width; ++x)
            row.append(char(200)).append(char(120)).append(char(60));
    const QByteArray packed = qCompress(row.repeated(height), 1).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed)
           + chunk("IEND", QByteArray());
}

} // namespace

class TestLoadedFacade : public QObject
{
    Q_OBJECT

private slots:
    void loadedLibrary_data();
    void loadedLibrary();
    void probe();
};

void TestLoadedFacade::loadedLibrary_data()
{
    QTest::addColumn<QString>("unitSystem");  // text of <unitsystem> in the configuration
    QTest::addColumn<QString>("storedMode");  // developer mode in the user settings; null: none
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("godMode");

    QTest::newRow("metric, developer mode on") << "metric" << "true" << 2.54 << true;
    QTest::newRow("Metric is not metric, developer mode off") << "Metric" << "false" << 1.0
                                                              << false;
    QTest::newRow("inch, nothing stored") << "inch" << QString() << 1.0 << false;
}

void TestLoadedFacade::loadedLibrary()
{
    QFETCH(QString, unitSystem);
    QFETCH(QString, storedMode);
    QFETCH(double, factor);
    QFETCH(bool, godMode);

    if (!QFileInfo::exists(QStringLiteral(KP_LUMORA_PLUGIN)))
        QSKIP("libKpLumora is not built");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // An installation of its own: the demo lab's resources with this row's unit system, a
    // product-editor product whose lists also name keys of the computed map, and one icon.
    const QString root = dir.filePath(QStringLiteral("app"));
    const QString resources = root + QStringLiteral("/Resources");
    QVERIFY(copyTree(QStringLiteral(KP_APP_DIR "/Resources"), resources));
    QVERIFY(editXml(resources + QStringLiteral("/config/default.xml"), [&](QDomDocument& d) {
        QDomElement top = d.documentElement();
        QDomElement units = top.firstChildElement(QStringLiteral("unitsystem"));
        if (!units.isNull())
            top.removeChild(units);
        top.appendChild(textElement(d, QStringLiteral("unitsystem"), unitSystem));
    }));
    QVERIFY(editXml(resources + QStringLiteral("/config/productlist.xml"), [](QDomDocument& d) {
        QDomElement book = productElement(d, QStringLiteral("5001"));
        QDomElement plugin = book.firstChildElement(QStringLiteral("pluginData"))
                                 .firstChildElement(QStringLiteral("pluginProperties"));
        QDomElement entry = d.createElement(QStringLiteral("pluginProperty"));
        entry.appendChild(textElement(d, QStringLiteral("key"), QStringLiteral("main_name")));
        entry.appendChild(textElement(d, QStringLiteral("value"), QStringLiteral("from the list")));
        plugin.appendChild(entry);
        QDomElement property = d.createElement(QStringLiteral("property"));
        property.appendChild(textElement(d, QStringLiteral("name"), QStringLiteral("weight")));
        property.appendChild(textElement(d, QStringLiteral("value"), QStringLiteral("1")));
        property.appendChild(textElement(d, QStringLiteral("isGlobal"), QStringLiteral("0")));
        property.appendChild(textElement(d, QStringLiteral("isMutable"), QStringLiteral("0")));
        property.appendChild(textElement(d, QStringLiteral("internalName"), QStringLiteral("main_weight")));
        property.appendChild(textElement(d, QStringLiteral("sort"), QStringLiteral("3")));
        book.firstChildElement(QStringLiteral("properties")).appendChild(property);
    }));
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/icons")));
    QImage icon(32, 20, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QVERIFY(icon.save(resources + QStringLiteral("/icons/probe.png")));

    // The user settings the library reads: scope of the key account and the program name.
    const QString config = dir.filePath(QStringLiteral("home/.config"));
    if (!storedMode.isNull()) {
        const QString path = config + QStringLiteral("/DemoPhotoLab/Demo Photo Lab.conf");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("/Mode"), storedMode);
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KP_INSTALL_ROOT"), root);
    env.insert(QStringLiteral("KP_PROBE_FACTOR"), QString::number(factor));
    env.insert(QStringLiteral("KP_PROBE_GODMODE"), godMode ? QStringLiteral("1") : QStringLiteral("0"));
    if (godMode)   // one row reads the large pictures
        env.insert(QStringLiteral("KP_PROBE_PICTURES"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("probe")});
    QVERIFY(child.waitForStarted());
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    const QByteArray output = child.readAll();
    QVERIFY2(ended, output.constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestLoadedFacade::probe()"), output.constData());
}

// Runs in the child process started above (skipped in a run of its own).
void TestLoadedFacade::probe()
{
    if (!qEnvironmentVariableIsSet("KP_PROBE_FACTOR"))
        QSKIP("runs only as the child of loadedLibrary");

    // Any box or dialog of the library would wait for a user: close it and fail.
    QStringList dialogs;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QString text = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text += QStringLiteral(": ") + box->text();
            dialogs << text;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    closer.start(50);

    QPluginLoader loader(QStringLiteral(KP_LUMORA_PLUGIN));
    QObject* root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    KpLumoraInterface* host = qobject_cast<KpLumoraInterface*>(root);
    QVERIFY(host);
    QVERIFY(host->setInterfaceReference(root));

    // The developer mode: the key is compared lower-cased; other keys answer nothing.
    const bool godMode = qEnvironmentVariableIntValue("KP_PROBE_GODMODE") == 1;
    const QVariant mode = host->preference(QStringLiteral("GodMode"));
    QCOMPARE(mode.typeId(), QMetaType::Bool);
    QCOMPARE(mode.toBool(), godMode);
    QCOMPARE(host->preference(QStringLiteral("godmode")), mode);
    QVERIFY(!host->preference(QString()).isValid());
    QVERIFY(!host->preference(QStringLiteral("Mode")).isValid());

    // The pictures an editor plug-in reads through the host follow the size rule of every
    // format: a 6000 x 6000 PNG (144 MB decoded) is read, one of more than 2^28 pixels is
    // refused; the toolkit's own readers in the process (those of the plug-in's files too) may
    // hold as much as the 1 GiB decode budget.
    if (qEnvironmentVariableIsSet("KP_PROBE_PICTURES")) {
        QCOMPARE(QImageReader::allocationLimit(), 1024);
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        const QString scan = pictures.filePath(QStringLiteral("scan.png"));
        const QString huge = pictures.filePath(QStringLiteral("huge.png"));
        QFile scanFile(scan);
        QVERIFY(scanFile.open(QIODevice::WriteOnly) && scanFile.write(flatPng(6000, 6000, false)) > 0);
        scanFile.close();
        QFile hugeFile(huge);
        QVERIFY(hugeFile.open(QIODevice::WriteOnly) && hugeFile.write(flatPng(16385, 16385, true)) > 0);
        hugeFile.close();
        std::unique_ptr<QImage> read(host->loadImage(scan));
        QVERIFY(read);
        QCOMPARE(read->size(), QSize(6000, 6000));
        QCOMPARE(read->pixel(3000, 3000), qRgb(200, 120, 60));
        read.reset();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refusing 16385 x 16385 pixels")));
        read.reset(host->loadImage(huge));
        QVERIFY(!read);
        // A vector drawing under a picture's name is none: the toolkit would draw the pictures
        // it refers to, read by their own names (here the scan, decoded whole).
        const QString drawing = pictures.filePath(QStringLiteral("drawing.png"));
        QFile drawingFile(drawing);
        QVERIFY(drawingFile.open(QIODevice::WriteOnly)
                && drawingFile.write("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"60\" height=\"60\">"
                                     "<image width=\"60\" height=\"60\" xlink:href=\"scan.png\"/></svg>\n") > 0);
        drawingFile.close();
        read.reset(host->loadImage(drawing));
        QVERIFY(!read);

        // An editor plug-in gets a TIFF's transparency as it gets a PNG's (and lays it on
        // white where it writes JPEG): opaque red, red of alpha 128, fully transparent.
        const QString layered = pictures.filePath(QStringLiteral("layered.tif"));
        TiffWriting::Layout layout;
        layout.width = 4;
        layout.height = 3;
        layout.samplesPerPixel = 4;
        TIFF* tif = TiffWriting::open(layered, layout);
        QVERIFY(tif);
        const uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &unassociated);
        const QList<QByteArray> rows{QByteArray::fromHex("ff0000ff").repeated(4), QByteArray::fromHex("ff000080").repeated(4),
                                     QByteArray(16, '\0')};
        QVERIFY(TiffWriting::writeRows(tif, [&rows](quint32 y) { return rows.at(int(y)).constData(); }));
        read.reset(host->loadImage(layered));
        QVERIFY(read);
        QCOMPARE(read->size(), QSize(4, 3));
        QVERIFY(read->hasAlphaChannel());
        const QImage straight = read->convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(straight.pixel(1, 0), qRgba(255, 0, 0, 255));
        QCOMPARE(straight.pixel(1, 1), qRgba(255, 0, 0, 128));
        QCOMPARE(qAlpha(straight.pixel(1, 2)), 0);
    }

    // 2.54 only for the exact unit system "metric".
    QCOMPARE(host->unitConversionFactor(), qEnvironmentVariable("KP_PROBE_FACTOR").toDouble());

    // The property map of a product of the editor plug-in: the product's own texts and
    // properties first, then the computed keys, which win.
    const QMap<QString, QString> book = host->getProductPluginProperties(QStringLiteral("5001"));
    const QMap<QString, QString> expected{
        {QStringLiteral("format"), QStringLiteral("A4")},
        {QStringLiteral("binding"), QStringLiteral("glued")},
        {QStringLiteral("cover"), QStringLiteral("hard")},
        {QStringLiteral("pages"), QStringLiteral("24")},
        {QStringLiteral("productLine"), QString()},
        {QStringLiteral("optimalDPI"), QStringLiteral("300")},
        {QStringLiteral("main_name"), QStringLiteral("Photo book A4")},
        {QStringLiteral("main_orientation"), QStringLiteral("Portrait")},
        {QStringLiteral("main_isOriented"), QStringLiteral("false")},
        {QStringLiteral("main_productID"), QStringLiteral("5001")},
        {QStringLiteral("main_type"), QStringLiteral("image")},
        {QStringLiteral("main_sort"), QStringLiteral("300")},
        {QStringLiteral("main_productGroups"), QStringLiteral("books")},
        {QStringLiteral("main_width"), QStringLiteral("2480")},
        {QStringLiteral("main_height"), QStringLiteral("3508")},
        {QStringLiteral("main_widthCM"), QStringLiteral("2100")},
        {QStringLiteral("main_heightCM"), QStringLiteral("2970")},
        {QStringLiteral("main_widthCropCM"), QStringLiteral("0")},
        {QStringLiteral("main_heightCropCM"), QStringLiteral("0")},
        {QStringLiteral("main_hasCropBorder"), QStringLiteral("false")},
        {QStringLiteral("main_vatPercent"), QStringLiteral("1900")},
        {QStringLiteral("main_categoryID"), QStringLiteral("40")},
        {QStringLiteral("main_maximumAspectRatioHeight"), QStringLiteral("7")},
        {QStringLiteral("main_maximumAspectRatioWidth"), QStringLiteral("5")},
        {QStringLiteral("main_minimumAspectRatioHeight"), QStringLiteral("7")},
        {QStringLiteral("main_minimumAspectRatioWidth"), QStringLiteral("5")},
        {QStringLiteral("main_isPurchasable"), QStringLiteral("true")},
        {QStringLiteral("main_genericName"), QStringLiteral("Photo book")},
        {QStringLiteral("main_weight"), QStringLiteral("900")},
        {QStringLiteral("main_pluginName"), QStringLiteral("Kpfun")},
        {QStringLiteral("main_pluginVersion"), QStringLiteral("1")},
        {QStringLiteral("main_pluginUrl"), QStringLiteral("http://127.0.0.1:8080/plugins/Kpfun")},
        {QStringLiteral("main_pluginType"), QStringLiteral("photobook")},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(book.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(book.value(it.key()), it.value());
    }
    // Every capability question is answered with "true" or "false".
    const QStringList flags{
        QStringLiteral("main_hasFreehand"), QStringLiteral("main_includeProductInCartSelector"),
        QStringLiteral("main_includeProductInComplexProductSelector"),
        QStringLiteral("main_isStandardSingleImageProduct"), QStringLiteral("main_isComplexProduct"),
        QStringLiteral("main_hasQuality"), QStringLiteral("main_hasComplete"),
        QStringLiteral("main_hasImageSizeText"), QStringLiteral("main_canChangeProduct"),
        QStringLiteral("main_hasAspectRatio"), QStringLiteral("main_canEdit"),
        QStringLiteral("main_canEditProperties"), QStringLiteral("main_canFun"),
        QStringLiteral("main_isOrderProduct")};
    for (const QString& key : flags) {
        QVERIFY2(book.value(key) == QLatin1String("true") || book.value(key) == QLatin1String("false"),
                 qPrintable(key + QStringLiteral("=") + book.value(key)));
    }
    for (const QString& key : {QStringLiteral("main_productImage"),
                               QStringLiteral("main_productImage_thumbnail"),
                               QStringLiteral("main_productText")})
        QVERIFY2(book.contains(key), qPrintable(key));

    const QMap<QString, QString> print = host->getProductPluginProperties(QStringLiteral("1001"));
    QCOMPARE(print.value(QStringLiteral("main_orientation")), QStringLiteral("Landscape"));
    QCOMPARE(print.value(QStringLiteral("surface")), QStringLiteral("glossy"));
    QCOMPARE(print.value(QStringLiteral("main_pluginName")), QString());
    QVERIFY(host->getProductPluginProperties(QStringLiteral("no such product")).isEmpty());

    // The demo lab's canvas is sold in one size, "15 x 10.5": the page-size range the editor
    // offers (between the two aspect ratios) is that size alone.
    const QMap<QString, QString> canvas = host->getProductPluginProperties(QStringLiteral("6001"));
    QCOMPARE(canvas.value(QStringLiteral("main_name")), QStringLiteral("Canvas 15 x 10.5"));
    for (const char* key : {"main_minimumAspectRatioWidth", "main_maximumAspectRatioWidth"})
        QCOMPARE(canvas.value(QLatin1String(key)), QStringLiteral("1480"));
    for (const char* key : {"main_minimumAspectRatioHeight", "main_maximumAspectRatioHeight"})
        QCOMPARE(canvas.value(QLatin1String(key)), QStringLiteral("1050"));

    // The variants of a product in one property are products: the book of 24 pages and the
    // one of 36 pages, whichever is asked; in the cover (the pages stay) the book alone; none
    // for a product without that property.
    struct Variation
    {
        const char* productID;
        const char* property;
        QStringList products;
    };
    const Variation variations[] = {
        {"5001", "pages", {QStringLiteral("5001"), QStringLiteral("5002")}},
        {"5002", "pages", {QStringLiteral("5001"), QStringLiteral("5002")}},
        {"5001", "cover", {QStringLiteral("5001")}},
        {"1001", "pages", {}},
        {"no such product", "pages", {}},
    };
    for (const Variation& v : variations) {
        QStringList products = host->getProductIDsForPropertyVariation(
            QString::fromLatin1(v.productID), QString::fromLatin1(v.property));
        products.sort();
        QVERIFY2(products == v.products,
                 qPrintable(QStringLiteral("%1/%2: %3")
                                .arg(QLatin1String(v.productID), QLatin1String(v.property),
                                     products.join(QLatin1Char(',')))));
    }

    // Pictures of tools are always 150 x 150: a small icon sits in the middle.
    std::unique_ptr<QPixmap> picture(host->createPixmap(QStringLiteral("probe.png")));
    QVERIFY(picture);
    QCOMPARE(picture->size(), QSize(150, 150));
    const QImage image = picture->toImage();
    QCOMPARE(QColor(image.pixel(75, 75)), QColor(Qt::red));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QVERIFY(!host->createIcon(QStringLiteral("probe.png")).isNull());
    // Without an icon there is no picture: the caller draws its own.
    std::unique_ptr<QPixmap> blank(host->createPixmap(QStringLiteral("no such icon")));
    QVERIFY(!blank);
    QVERIFY(host->createIcon(QStringLiteral("no such icon")).isNull());

    closer.stop();
    QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestLoadedFacade)
#include "tst_loadedfacade.moc"
