/*
 * Sets up the surroundings a test needs and records what the program shows and logs. The
 * configuration and catalogue helpers write a file and then replace or reset the process-wide
 * object that reads it. Order matters: useOffscreenScreen precedes the application object, and a
 * home or installation comes before the catalogue helpers, whose paths come from KpConfig. A
 * configuration or catalogue text that cannot be written ends the program through qFatal in the
 * helpers that return no bool, while the plain file helpers report false. The scratch folder, the
 * box texts and the log recorder are shared by the whole process.
 */
#include "KpTestSupport.h"

#include <QtCore/QBuffer>

#include <QAbstractButton>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpNetworkingVARN.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestZipWriter.h"

namespace KpTestSupport {

void useOffscreenScreen(int width, int height, int logicalDpi)
{
    // Static, so the file is still there when the platform plugin reads it as the application
    // object is made, after this call has returned.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.json"));
    QFile json(file);
    if (json.open(QIODevice::WriteOnly))
        json.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2, )"
                                  R"("logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(width).arg(height).arg(logicalDpi).toUtf8());
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
}

namespace {
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

// ---- files ------------------------------------------------------------------------------

QString scratchPath(const QString& name)
{
    return name.isEmpty() ? scratch().path() : scratch().filePath(name);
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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readText(const QString& path)
{
    return QString::fromUtf8(readFile(path));
}

QString fixturePath(const QString& relativePath)
{
    return QStringLiteral(KP_FIXTURE_DIR "/") + relativePath;
}

QString fixtureText(const QString& relativePath)
{
    // Opened here instead of through readFile, which gives the same empty result for a missing
    // file and an empty one.
    QFile file(fixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relativePath));
    return QString::fromUtf8(file.readAll());
}

bool writeJpeg(const QString& path, const QSize& size, const QColor& colour, int quality)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPEG", quality);
}

namespace {

// A JPEG of another picture, padded with zeros (after its end of image) to the size.
bool otherPictureOfSize(const QString& path, qint64 size)
{
    // A JPEG decoder stops at the end-of-image marker, so the padding does not change the picture:
    // an encoding of 700 bytes for a size of 5000 gets 4300 zeros. A size below the encoding's own
    // fails before the file at path is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImage image(QSize(16, 16), QImage::Format_RGB32);
    image.fill(QColor(200, 20, 160));
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG") || bytes.size() > size)
        return false;
    bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    return writeFile(path, bytes);
}

} // namespace

QStringList fileDamages()
{
    return {QStringLiteral("zero"), QStringLiteral("half"), QStringLiteral("same size"), QStringLiteral("folder")};
}

// The size is taken before anything is changed, since "half" and "same size" depend on it; half
// rounds down, 5001 bytes leaving 2500. The steps of a folder damage are chained, so a failed
// removal stops the rest. An unknown name changes nothing and gives false.
bool damageFile(const QString& path, const QString& how)
{
    const qint64 size = QFileInfo(path).size();
    if (how == QLatin1String("zero"))
        return QFile::resize(path, 0);
    if (how == QLatin1String("half"))
        return QFile::resize(path, size / 2);
    if (how == QLatin1String("same size"))
        return otherPictureOfSize(path, size);
    if (how == QLatin1String("folder"))
        return QFile::remove(path) && QDir().mkdir(path);
    if (how == QLatin1String("filled folder"))
        return QFile::remove(path) && QDir().mkdir(path) && writeFile(path + QStringLiteral("/f"), "x\n");
    if (how == QLatin1String("gone"))
        return QFile::remove(path);
    return false;
}

bool changeOriginal(const QString& path, const QString& state)
{
    if (state == QLatin1String("kept"))
        return true;
    if (state == QLatin1String("gone"))
        return QFile::remove(path);
    if (state == QLatin1String("changed"))
        return otherPictureOfSize(path, QFileInfo(path).size());
    return false;
}

bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    QList<KpTestZip::Entry> archive;
    for (const ZipEntry& e : entries)
        archive.append({e.name, e.data, e.link ? 0120777u : 0100644u, e.utf8});
    return KpTestZip::write(path, archive);
}

// ---- configuration ----------------------------------------------------------------------

void useApplicationConfig(const QString& xml)
{
    static int counter = 0;
    const QString path = scratchPath(QStringLiteral("config%1.xml").arg(++counter));
    if (!writeFile(path, xml.toUtf8()))
        qFatal("cannot write %s", qPrintable(path));
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

// Each opening tag in the extras first removes the elements of that name from the text: an extra
// has_album of "false" takes out the text's own has_album of "true" and then goes in before the
// closing tag. A name is found only when it is made of letters and underscores and followed by a
// space or the closing bracket. Removal covers self-closed elements and those holding plain text;
// one with child elements stays. Without a closing configuration tag nothing is inserted.
QString withElements(const QString& xml, const QString& extraElements)
{
    QString text = xml;
    static const QRegularExpression element(QStringLiteral("<([A-Za-z_]+)[ >]"));
    for (auto it = element.globalMatch(extraElements); it.hasNext();) {
        const QString name = it.next().captured(1);
        text.remove(QRegularExpression(QStringLiteral("<%1( [^>]*)?(/>|>[^<]*</%1>)").arg(name)));
    }
    text.replace(QStringLiteral("</configuration>"), extraElements + QStringLiteral("</configuration>"));
    return text;
}

QMap<QString, QString> testLabElements()
{
    return { { QStringLiteral("programname"), QStringLiteral("Test Lab") },
             { QStringLiteral("keyaccount"), QStringLiteral("TEST-1") },
             { QStringLiteral("distribution"), QStringLiteral("desktop") },
             { QStringLiteral("shoppingcartlayout"), QStringLiteral("1") },
             { QStringLiteral("use_modes"), QStringLiteral("true") },
             { QStringLiteral("has_album"), QStringLiteral("true") } };
}

QByteArray applicationConfigDocument(const QMap<QString, QString>& elements)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applicationConfig>\n");
    for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
        // Null and empty differ: a null value drops the element, an empty string writes it without
        // content.
        if (it.value().isNull())
            continue;
        // Both arguments go in by one arg() call, so a "%1" inside a value is left as it is.
        text += QStringLiteral("  <%1>%2</%1>\n").arg(it.key(), it.value().toHtmlEscaped());
    }
    text += QStringLiteral("</applicationConfig>\n");
    return text.toUtf8();
}

void useTestLabConfig(const QString& path, const QMap<QString, QString>& elements)
{
    // Overrides replace defaults by key, and a null one removes its element: has_album mapped to
    // QString() writes a document without has_album.
    QMap<QString, QString> all = testLabElements();
    for (auto it = elements.cbegin(); it != elements.cend(); ++it)
        all.insert(it.key(), it.value());
    if (!writeFile(path, applicationConfigDocument(all)))
        qFatal("cannot write the test configuration");
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

// ---- installation and home ----------------------------------------------------------------

void useInstallRoot(const QString& root)
{
    if (root.isEmpty())
        qunsetenv("KP_INSTALL_ROOT");
    else
        qputenv("KP_INSTALL_ROOT", QFile::encodeName(root));
    // Comes after the variable is set, so that no folder found under the old root is kept.
    KpPlatformIndependent::resetResourceFolder();
}

void useTestHome(const QString& base)
{
    const QString home = base + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    QDir().mkpath(base + QStringLiteral("/xdg-config"));
    QDir().mkpath(base + QStringLiteral("/volumes"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/xdg-config")).toLocal8Bit());
    useInstallRoot(base + QStringLiteral("/install"));
    KpConfig::setVolumesDirectory(base + QStringLiteral("/volumes"));
}

void forgetSettings()
{
    // Only the pointer is cleared; the object is not deleted here, so code still holding it does
    // not dangle.
    KpConfig::myConfig = nullptr;
    KpConfig::staticCountry.clear();
    KpConfig::staticAppname.clear();
    KpConfig::staticNumCountries = 0;
}

bool useTestInstallation(const QString& base)
{
    useTestHome(base);
    const QString config = base + QStringLiteral("/install/Resources/config/default.xml");
    if (!writeFile(config, readFile(fixturePath(QStringLiteral("settings/default.xml")))))
        return false;
    // useTestHome did this already, but on a new base the Resources folder came into being only
    // with the write above, and a lookup in between must not stick.
    KpPlatformIndependent::resetResourceFolder();
    KpApplicationConfig::setInstance(new KpApplicationConfig(config));
    KpTR::setSourceLanguage(QStringLiteral("en"));
    forgetSettings();
    return true;
}

// ---- data root and catalogue --------------------------------------------------------------

QString configPath(const QString& name)
{
    return KpConfig::instance()->addConfigPath(name);
}

bool installConfigFile(const QString& source, const QString& asName)
{
    const QString target = configPath(asName);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so an older target has to go first. It also carries over the
    // source's permissions, so a read-only source would otherwise leave a file that later writes
    // fail on.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

KpProductList* readCatalogue(const QString& xml)
{
    // Without the reset, productList() could hand back the catalogue read before and the new text
    // would go unread.
    KpProductList::resetInstance();
    const QString path = configPath(QStringLiteral("productlist.xml"));
    if (!writeFile(path, xml.toUtf8()))
        qFatal("cannot write %s", qPrintable(path));
    return KpProductList::productList();
}

KpProductList* readCatalogueWithout1001(bool listed)
{
    QString catalogue = fixtureText(QStringLiteral("catalogue/catalogue.xml"));
    if (listed)
        catalogue.replace(QStringLiteral("</content>"),
                          QStringLiteral("<product><productID>1001</productID><type>image</type>"
                                         "<isPurchasable>0</isPurchasable><sort>5</sort>"
                                         "<description>Print 10x15 cm</description>"
                                         "<prices><price><quantity>0</quantity><amount>19</amount>"
                                         "<genuineAmount>19</genuineAmount></price></prices></product></content>"));
    return readCatalogue(catalogue);
}

bool downloadMasterData(QString* error)
{
    QDir().mkpath(KpConfig::instance()->addConfigPath(QString()));
    KpNetworkingVARN master;
    // The update is tried only with a session. On failure the error text is copied out before the
    // client goes, and the catalogue read before is kept, as the reset below is not reached.
    if (!master.requestSessionID(nullptr) || !master.updateProductList()) {
        if (error)
            *error = master.getErrorString();
        return false;
    }
    master.closeSession();
    KpProductList::resetInstance();
    return true;
}

// ---- message boxes ------------------------------------------------------------------------

QStringList& boxTexts()
{
    static QStringList texts;
    return texts;
}

QString noDiscSpaceBox(int freeMegabytes)
{
    // The box holds rich text, so the path is expected in its escaped form, for example where a
    // folder name contains "&".
    const QString root = KpPLUGIN::KpMessageText::escaped(
        QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath()));
    return QStringLiteral("No free disc space available.|<qt>Not enough free disc space to pre-process your order. "
                          "Please cancel your order, free some disc space and try again.<br><br>Preparing the order "
                          "needs at least 10 MB of free disc space in the program's data folder %1; only %2 MB are "
                          "free there. Please free some disc space on that drive (for example by deleting files you "
                          "no longer need and emptying the waste basket), then order again.</qt>")
        .arg(root)
        .arg(freeMegabytes);
}

QStringList boxTextsButPriceNotes()
{
    // Works on a copy, so boxTexts() keeps the notes. The "|" in the prefix makes the whole title
    // match; a longer title starting with the same words stays.
    QStringList boxes = boxTexts();
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [](const QString& text) { return text.startsWith(QStringLiteral("Different price.|")); }),
                boxes.end());
    return boxes;
}

void answerBoxes(QMessageBox::StandardButton button)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([button](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(button);
    });
}

void answerBoxesWithText(const QString& text)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([text](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        // The whole text must match, including any "&" that marks a shortcut key.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button;
        return static_cast<QAbstractButton*>(nullptr);
    });
}

// ---- log ----------------------------------------------------------------------------------

namespace {
// Qt's message handler is a plain function without a user pointer, so the recorder and the handler
// to pass messages on to are kept here.
LogRecorder* recorder = nullptr;
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (recorder)
        recorder->lines << text;
    if (previousHandler)
        previousHandler(type, context, text);
}
} // namespace

// One recorder may live at a time: both pointers exist once, and a second recorder would take
// recordMessage itself as the previous handler, which would then call itself without end.
LogRecorder::LogRecorder()
{
    recorder = this;
    previousHandler = qInstallMessageHandler(recordMessage);
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(previousHandler);
    recorder = nullptr;
}

} // namespace KpTestSupport
