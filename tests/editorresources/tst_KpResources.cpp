// Resource folders: names and tooltips, own folders and their numbering, confined removal,
// the customer's pictures with preview, thumbnail and picture information, references.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFullDisc.h"
#include "KpResource.h"
#include "KpResourceImg.h"
#include "KpProductPluginFactory.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(KP_FIXTURE_DIR "/images/") + name;
}

QImage gradient(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    painter.fillRect(picture.rect(), g);
    return picture;
}

// 300 × 100: a transparent third (black behind it), a red third at 60 % opacity and an opaque
// green third.
QImage transparentPicture()
{
    QImage picture(300, 100, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, qRgba(255, 0, 0, 153));
        for (int x = 200; x < 300; ++x)
            picture.setPixel(x, y, qRgba(0, 128, 0, 255));
    }
    return picture;
}

// Within the little a JPEG of quality 90 changes of a flat colour.
bool near(QRgb pixel, QRgb expected)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= 6 && qAbs(qGreen(pixel) - qGreen(expected)) <= 6
           && qAbs(qBlue(pixel) - qBlue(expected)) <= 6;
}

QString rgb(QRgb pixel)
{
    return QString("%1,%2,%3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

QStringList rootChildren(const QString& imgInfo)
{
    QDomDocument document;
    QFile file(imgInfo);
    file.open(QIODevice::ReadOnly);
    document.setContent(&file);
    QStringList names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

} // namespace

class tst_KpResources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void infoPerLanguage();
    void ownFolderNames_data();
    void ownFolderNames();
    void numbering();
    void mimeType();
    void thumbRetry();
    void saveDomKeepsOldFile();
    void removalConfined();
    void customerPicture();
    void demoPictureWithExif();
    void budgets_data();
    void budgets();
    void rotation_data();
    void rotation();
    void shortCopyFails();
    void previewOnlyFolder();
    void references();
    void cloneIfNotReadOnly();
    void copyKeepsOriginalBytes();
    void referenceNamesTheOriginalThatIsThere_data();
    void referenceNamesTheOriginalThatIsThere();
    void pictureInMemory();
    void editedPictureOnAFullDisc();
    void transparentPartsOnWhite_data();
    void transparentPartsOnWhite();

private:
    std::unique_ptr<KpEditorHost> myEnv;
    QString myContainer;
    KpComplexProduct* myProduct = nullptr;
};

void tst_KpResources::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myContainer = myEnv->tree.newContainer("a.cpr");
    // An open product registers its container: own pictures may be removed there.
    myProduct = new KpComplexProduct(QDir(myContainer), "6001");
    KpResource::myCurrentNumber = 0;
    answerBoxes(QMessageBox::Ok);
    boxTexts().clear();
}

void tst_KpResources::cleanup()
{
    delete myProduct;
    myProduct = nullptr;
    myEnv.reset();
    stopAnsweringBoxes();
}

void tst_KpResources::infoPerLanguage()
{
    const QString folder = myEnv->tree.resources("masks/animals/cat");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/info_de.xml", "<info><name>Katze</name></info>"));
    KpResource resource(folder);
    QCOMPARE(resource.name(), QString()); // another language is not used
    QCOMPARE(resource.toolTip(), QString());
    QVERIFY(writeFile(folder + "/info_en.xml",
                      "<i><name>Cat</name><name>Second</name><tooltip>A cat</tooltip></i>"));
    QCOMPARE(resource.name(), QString("Cat"));
    KpResource fresh(folder);
    QCOMPARE(fresh.toolTip(), QString("A cat"));
}

void tst_KpResources::ownFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("own") << "00000003.rsc" << false;
    QTest::newRow("capitals") << "00000003.RSC" << true;
    QTest::newRow("suffix inside") << "my.rsc.old" << true;
    QTest::newRow("shipped") << "sunset" << true;
}

void tst_KpResources::ownFolderNames()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    KpResource resource(myContainer + "/" + name);
    QCOMPARE(resource.isReadOnly(), readOnly);
}

void tst_KpResources::numbering()
{
    QDir parent(myContainer);
    QVERIFY(parent.mkdir("00000001.rsc"));
    QVERIFY(parent.mkdir("00000002.rsc"));
    const QDir made = KpResource::createNewRecoureDir(parent, true);
    QCOMPARE(made.dirName(), QString("00000003.rsc"));
    QCOMPARE(KpResource::myCurrentNumber, 3u);
    const QString other = myEnv->tree.newContainer("b.cpr");
    QCOMPARE(KpResource::createNewRecoureDir(QDir(other), true).dirName(),
             QString("00000004.rsc"));
    QCOMPARE(KpResource::createNewRecoureDir(QDir(other), false).dirName(),
             QString("00000005"));
}

void tst_KpResources::mimeType()
{
    KpResource clipart(myEnv->tree.resources("cliparts/animals/dog"));
    QCOMPARE(clipart.mimeType(), QString("kp-resource/cliparts"));
    KpResourceImg picture(QDir(myEnv->tree.resources("backgrounds/Nature/Sky")));
    QCOMPARE(picture.mimeType(), QString("kp-resource/backgrounds"));
}

void tst_KpResources::thumbRetry()
{
    const QString folder = myEnv->tree.resources("frames/plain/thin");
    QVERIFY(QDir().mkpath(folder));
    KpResource resource(folder);
    QVERIFY(resource.thumb(true).isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpResource::thumb\\(\\) --- Could not"));
    QVERIFY(resource.thumb(false).isNull());
    QVERIFY(gradient(20, 10).save(folder + "/thumb.jpg"));
    QCOMPARE(resource.thumb(true).size(), QSize(20, 10)); // tried again
}

void tst_KpResources::saveDomKeepsOldFile()
{
    const QString path = myContainer + "/colour.xml";
    QDomDocument document;
    document.setContent(QString("<color name=\"Grün\"/>"));
    QVERIFY(KpResource::saveDom(path, document));
    QVERIFY(readFile(path).contains("Grün"));
    // Non-ASCII names are not counted as short writes; a target that cannot be made leaves
    // the good file as it was.
    QVERIFY(!KpResource::saveDom(myContainer + "/missing/colour.xml", document));
    QVERIFY(!QFileInfo::exists(myContainer + "/missing"));
    QVERIFY(readFile(path).contains("Grün"));
}

void tst_KpResources::removalConfined()
{
    // Inside the open container: removed.
    QDir container(myContainer);
    QVERIFY(container.mkpath("00000001.rsc/sub"));
    KpResource own(myContainer + "/00000001.rsc");
    QVERIFY(own.removeIfAllowed());
    QVERIFY(!QFileInfo::exists(myContainer + "/00000001.rsc"));
    // In an "own" category: removed.
    const QString ownCategory = myEnv->tree.resources("frames/own/00000002.rsc");
    QVERIFY(QDir().mkpath(ownCategory));
    QVERIFY(KpResource(ownCategory).removeIfAllowed());
    QVERIFY(!QFileInfo::exists(ownCategory));
    // A ".rsc" folder elsewhere (say, named by drag data of another program): refused.
    const QString elsewhere = myEnv->tree.resources("frames/plain/Photos.rsc");
    QVERIFY(QDir().mkpath(elsewhere));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused to remove"));
    QVERIFY(!KpResource(elsewhere).removeIfAllowed());
    QVERIFY(QFileInfo::exists(elsewhere));
    // A link named like an own folder: refused, its target untouched.
    QVERIFY(QFile::link(elsewhere, myContainer + "/00000009.rsc"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused to remove"));
    QVERIFY(!KpResource(myContainer + "/00000009.rsc").removeIfAllowed());
    QVERIFY(QFileInfo::exists(elsewhere));
    // Shipped resources are left alone and reported as done.
    QVERIFY(KpResource(myEnv->tree.resources("frames/plain/thin")).removeIfAllowed());
}

void tst_KpResources::customerPicture()
{
    const QString source = myEnv->tree.root() + "/holiday.jpg";
    QVERIFY(gradient(2000, 1500).save(source, "JPEG", 95));
    bool failed = true;
    std::unique_ptr<KpResourceImg> picture(
        KpResourceImg::createNewImg(source, QDir(myContainer), &failed));
    QVERIFY(picture);
    QVERIFY(!failed);
    QCOMPARE(picture->dirName(), QString("00000001.rsc"));
    QCOMPARE(readFile(picture->filePath("original.jpg")), readFile(source));
    QCOMPARE(QImage(picture->filePath("preview.jpg")).size(), QSize(577, 433));
    QCOMPARE(QImage(picture->filePath("thumb.jpg")).size(), QSize(56, 42));
    QCOMPARE(picture->sizeOriginal(), QSizeF(2000, 1500));
    QCOMPARE(rootChildren(picture->filePath("img_info.xml")),
             (QStringList{"list_optimize", "list_edit", "orientation", "origin_path", "original_bytes",
                          "original_sha256"}));
    QCOMPARE(picture->optimizeInfos(), QStringList("noExif"));
    QCOMPARE(picture->orientationInfo(), QString("0"));
    // The host counts usage by the absolute path it came from.
    QCOMPARE(picture->originAbsolutePath(), QStringList(source));
    QVERIFY(boxTexts().isEmpty());
}

void tst_KpResources::demoPictureWithExif()
{
    const QString source = myEnv->tree.root() + "/IMG_0001.JPG";
    QVERIFY(QFile::copy(fixture("exif_intel.jpg"), source));
    std::unique_ptr<KpResourceImg> picture(KpResourceImg::createNewImg(source, QDir(myContainer)));
    QVERIFY(picture);
    QVERIFY(QFileInfo::exists(picture->filePath("original.JPG")));
    QVERIFY(picture->hasOriginal());
    QCOMPARE(picture->optimizeInfos(), QStringList("ExifMatch:___0x010F_Canon"));
    QCOMPARE(picture->orientationInfo(), QString("6"));
    QCOMPARE(picture->rotation(), 90);
    // A second object for the folder reads the same information.
    KpResourceImg again{QDir(picture->absolutePath())};
    QCOMPARE(again.rotation(), 90);
    QVERIFY(again.addEditInfo("rotate 90"));
    QCOMPARE(KpResourceImg{QDir(picture->absolutePath())}.editInfos(), QStringList("rotate 90"));
}

void tst_KpResources::budgets_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<QSize>("thumb");
    QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(577, 433) << QSize(56, 42);
    QTest::newRow("400x300") << QSize(400, 300) << QSize(400, 300) << QSize(56, 42);
    QTest::newRow("500x500 exactly the budget") << QSize(500, 500) << QSize(500, 500)
                                                << QSize(48, 48);
}

void tst_KpResources::budgets()
{
    QFETCH(QSize, original);
    QFETCH(QSize, preview);
    QFETCH(QSize, thumb);
    const QImage p = KpResourceImg::reduceToBudget(gradient(original.width(), original.height()),
                                                   KpResourceImg::pixelHintPreview());
    QCOMPARE(p.size(), preview);
    QCOMPARE(KpResourceImg::reduceToBudget(p, KpResourceImg::pixelHintThumb()).size(), thumb);
}

void tst_KpResources::rotation_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<int>("degrees");
    for (const auto& row : QList<QPair<QString, int>>{{"1", 0}, {"2", 0}, {"3", 180}, {"4", 180},
                                                      {"5", 90}, {"6", 90}, {"7", 270},
                                                      {"8", 270}, {"9", 0}, {"-1", 0},
                                                      {"six", 0}, {"", 0}})
        QTest::newRow(qPrintable("o=" + row.first)) << row.first << row.second;
}

void tst_KpResources::rotation()
{
    QFETCH(QString, orientation);
    QFETCH(int, degrees);
    QCOMPARE(KpResourceImg::rotationOfOrientation(orientation), degrees);
}

void tst_KpResources::shortCopyFails()
{
    const QString source = myEnv->tree.root() + "/pic.jpg";
    QVERIFY(gradient(40, 30).save(source));
    // A copy that ends short (a full disc): the copied file is smaller than the source.
    KpResourceImg::setFileCopier([](const QString& from, const QString& to) {
        QFile in(from);
        QFile out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        out.write(in.read(in.size() / 2));
        return true;
    });
    bool failed = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not create"));
    std::unique_ptr<KpResourceImg> picture(
        KpResourceImg::createNewImg(source, QDir(myContainer), &failed));
    KpResourceImg::setFileCopier(nullptr);
    QVERIFY(!picture);
    QVERIFY(failed);
    QCOMPARE(QDir(myContainer).entryList({"*.rsc"}, QDir::Dirs), QStringList());
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().first().contains("could not be copied"));
    QVERIFY(boxTexts().first().contains(source));
    // An unreadable file: null, the flag untouched, no box.
    failed = false;
    QVERIFY(!KpResourceImg::createNewImg(myEnv->tree.root() + "/missing.jpg", QDir(myContainer),
                                         &failed));
    QVERIFY(!failed);
    QCOMPARE(boxTexts().size(), 1);
}

void tst_KpResources::previewOnlyFolder()
{
    const QString folder = myEnv->tree.resources("backgrounds/Nature/Sky");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(gradient(300, 200).save(folder + "/preview.jpg"));
    KpResourceImg picture{QDir(folder)};
    QCOMPARE(picture.thumb(true).size(), QSize(60, 40));
    QVERIFY(!picture.originalImage(false));
    std::unique_ptr<QImage> fallback(picture.originalImage(true));
    QVERIFY(fallback);
    QCOMPARE(fallback->size(), QSize(300, 200));
    KpResourceImg fresh{QDir(folder)};
    QCOMPARE(fresh.sizeOriginal(), QSizeF(300, 200));
    QVERIFY(QFileInfo::exists(folder + "/img_info.xml"));
}

void tst_KpResources::references()
{
    const QString target = myEnv->tree.root() + "/albums/shared.rsc";
    QVERIFY(QDir().mkpath(target));
    QVERIFY(gradient(100, 50).save(target + "/original.png"));
    const QString folder = myContainer + "/00000005.rsc";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/reference.xml",
                      "<reference>mainworkingpath:albums/shared.rsc</reference>"));
    KpResourceImg picture{QDir(folder)};
    QVERIFY(picture.reference());
    QCOMPARE(picture.sizeOriginal(), QSizeF(100, 50));
    QVERIFY(picture.hasOriginal());
    QVERIFY(!picture.hasOriginal(true)); // the folder itself has none
    QCOMPARE(picture.preview().size(), QSize(100, 50));
    // The order names the referenced folder's original.
    QCOMPARE(picture.originalReference(), QString("albums/shared.rsc/original.png"));

    // The referenced folder gone: the dead reference is kept and answers nothing, so the
    // picture shows as missing (and is not taken from the folder's own files).
    const QString deadFolder = myContainer + "/00000007.rsc";
    QVERIFY(QDir().mkpath(deadFolder));
    QVERIFY(writeFile(deadFolder + "/reference.xml",
                      "<reference>mainworkingpath:albums/gone.rsc</reference>"));
    QVERIFY(gradient(30, 20).save(deadFolder + "/preview.jpg"));
    KpResourceImg dead{QDir(deadFolder)};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("which does not exist"));
    QVERIFY(dead.reference());
    QVERIFY(!dead.hasOriginal());
    QVERIFY(!dead.hasPreview());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    QVERIFY(dead.preview().isNull());
    QVERIFY(!QFileInfo::exists(myEnv->tree.root() + "/albums/gone.rsc"));
    // A reference that climbs out of the data root is treated as missing.
    const QString hostile = myContainer + "/00000006.rsc";
    QVERIFY(QDir().mkpath(hostile));
    QVERIFY(writeFile(hostile + "/reference.xml",
                      "<reference>mainworkingpath:../../etc</reference>"));
    KpResourceImg refused{QDir(hostile)};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    QVERIFY(!refused.reference());
}

void tst_KpResources::cloneIfNotReadOnly()
{
    const QString shipped = myEnv->tree.resources("backgrounds/Nature/Sky");
    QVERIFY(QDir().mkpath(shipped));
    QVERIFY(gradient(64, 48).save(shipped + "/original.jpg"));
    KpResourceImg background{QDir(shipped)};
    std::unique_ptr<KpResourceImg> same(background.cloneIfNotReadOnly(QDir(myContainer)));
    QCOMPARE(same->absolutePath(), background.absolutePath());
    QCOMPARE(same->sizeOriginal(), QSizeF(64, 48));

    const QString source = myEnv->tree.root() + "/pic.png";
    QVERIFY(gradient(40, 30).save(source));
    std::unique_ptr<KpResourceImg> own(KpResourceImg::createNewImg(source, QDir(myContainer)));
    const QString other = myEnv->tree.newContainer("b.cpr");
    std::unique_ptr<KpResourceImg> copy(own->cloneIfNotReadOnly(QDir(other)));
    QVERIFY(copy->absolutePath() != own->absolutePath());
    QCOMPARE(copy->entryList(QDir::Files), own->entryList(QDir::Files));
    QCOMPARE(readFile(copy->filePath("original.png")), readFile(own->filePath("original.png")));

    // On a disc that takes no more bytes no copy is made, and no folder without its original
    // is left to be taken for the picture.
    const QString third = myEnv->tree.newContainer("c.cpr");
    KpResourceImg* clone = nullptr;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not copy"));
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] { clone = own->cloneIfNotReadOnly(QDir(third)); }));
    std::unique_ptr<KpResourceImg> owned(clone);
    QVERIFY2(!clone, clone ? qPrintable(clone->entryList(QDir::Files).join(',')) : "");
    QCOMPARE(QDir(third).entryList({"*.rsc"}, QDir::Dirs), QStringList());
}

void tst_KpResources::copyKeepsOriginalBytes()
{
    const QString source = myEnv->tree.root() + "/pic.png";
    QImage transparent(40, 30, QImage::Format_ARGB32);
    transparent.fill(QColor(10, 200, 30, 100));
    QVERIFY(transparent.save(source));
    std::unique_ptr<KpResourceImg> own(KpResourceImg::createNewImg(source, QDir(myContainer)));
    QVERIFY(own->addEditInfo("grey"));
    KpResourceImg copy(own.get());
    QVERIFY(copy.absolutePath() != own->absolutePath());
    QCOMPARE(QDir(copy.absolutePath()).dirName(), QString("00000002.rsc"));
    QCOMPARE(readFile(copy.filePath("original.png")), readFile(source));
    QVERIFY(!QFileInfo::exists(copy.filePath("original.jpg")));
    QCOMPARE(copy.editInfos(), QStringList("grey"));
    QCOMPARE(copy.originAbsolutePath(), QStringList(source));
}

void tst_KpResources::referenceNamesTheOriginalThatIsThere_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("original");
    QTest::newRow("PNG") << "pic.png" << "original.png";
    QTest::newRow("upper-case JPEG") << "IMG.JPG" << "original.JPG";
    QTest::newRow("jpeg") << "photo.jpg" << "original.jpg";
}

// A customer's picture and its copy are named in the order under the file that is there.
void tst_KpResources::referenceNamesTheOriginalThatIsThere()
{
    QFETCH(QString, sourceName);
    QFETCH(QString, original);
    const QString source = myEnv->tree.root() + "/" + sourceName;
    QVERIFY(gradient(40, 30).save(source, sourceName.endsWith("png") ? "PNG" : "JPG"));
    std::unique_ptr<KpResourceImg> own(KpResourceImg::createNewImg(source, QDir(myContainer)));
    QVERIFY(own);
    KpResourceImg copy(own.get());
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    for (const KpResourceImg* picture : {static_cast<const KpResourceImg*>(own.get()),
                                         static_cast<const KpResourceImg*>(&copy)}) {
        const QString reference = picture->originalReference();
        QVERIFY2(reference.endsWith(QDir(picture->absolutePath()).dirName() + "/" + original),
                 qPrintable(reference));
        const QString file =
            factory->absolutePathOfMainProgramWorkingDirSubPath("mainworkingpath:" + reference);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    }
}

void tst_KpResources::pictureInMemory()
{
    const QImage edited = gradient(800, 600);
    std::unique_ptr<KpResourceImg> made(KpResourceImg::createNewImg(edited, QDir(myContainer)));
    QVERIFY(made);
    QVERIFY(QFileInfo::exists(made->filePath("original.jpg")));
    QCOMPARE(made->sizeOriginal(), QSizeF(800, 600));
    QVERIFY(!edited.isNull()); // still the caller's
    QVERIFY(!KpResourceImg::createNewImg(QImage(), QDir(myContainer)));
    // A folder that cannot be made (its parent is a file): the box, nothing left.
    const QString notAFolder = myEnv->tree.root() + "/plain.txt";
    QVERIFY(writeFile(notAFolder, "x"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not create"));
    QVERIFY(!KpResourceImg::createNewImg(edited, QDir(notAFolder)));
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().first().contains("Critcal error."));
}

// An edited picture on a disc that takes no more bytes: its JPEG (a few kilobytes) is not
// taken whole, so no picture is made and the box says why, instead of a cut original that the
// book would show and print as the customer's picture.
void tst_KpResources::editedPictureOnAFullDisc()
{
    QImage edited(60, 60, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < edited.height(); ++y) {
        for (int i = 0; i < edited.width(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            edited.setPixel(i, y, x | 0xff000000u);
        }
    }
    const QStringList before = QDir(myContainer).entryList({"*.rsc"}, QDir::Dirs);
    KpResourceImg* made = nullptr;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not create"));
    QVERIFY(KpTestSupport::onAFullDisc(2000, [&] {
        made = KpResourceImg::createNewImg(edited, QDir(myContainer));
    }));
    std::unique_ptr<KpResourceImg> owned(made);
    QVERIFY2(!made, made ? qPrintable(QString::number(QFileInfo(made->filePath("original.jpg")).size()))
                         : "");
    QCOMPARE(boxTexts(),
             QStringList{"Critcal error.|The product could not be saved. Perhaps there's not enough "
                         "disc space. We have to terminate the application."});
    QCOMPARE(QDir(myContainer).entryList({"*.rsc"}, QDir::Dirs), before);
}

void tst_KpResources::transparentPartsOnWhite_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("customer's PNG") << true;
    QTest::newRow("edited picture") << false;
}

// Preview and thumbnail of a picture with transparency show it on white: transparent parts
// white, a 60 % red as its blend on white (255, 102, 102), opaque parts as they are. So does
// the preview read back when the spread is shown again or the product opened again.
void tst_KpResources::transparentPartsOnWhite()
{
    QFETCH(bool, fromFile);
    const QImage source = transparentPicture();
    std::unique_ptr<KpResourceImg> made;
    if (fromFile) {
        const QString file = myEnv->tree.root() + "/logo.png";
        QVERIFY(source.save(file, "PNG"));
        made.reset(KpResourceImg::createNewImg(file, QDir(myContainer)));
    } else {
        made.reset(KpResourceImg::createNewImg(source, QDir(myContainer)));
    }
    QVERIFY(made);
    const QString folder = made->absolutePath();
    made.reset();
    KpResourceImg reopened{QDir(folder)};
    const QImage shownAgain = reopened.preview().toImage();
    const QImage preview(QDir(folder).filePath("preview.jpg"));
    const QImage thumb(QDir(folder).filePath("thumb.jpg"));
    QCOMPARE(preview.size(), QSize(300, 100));
    QCOMPARE(shownAgain.size(), QSize(300, 100));
    QVERIFY(!thumb.isNull());
    const QList<QPair<double, QRgb>> parts{{0.15, qRgb(255, 255, 255)},
                                           {0.5, qRgb(255, 102, 102)},
                                           {0.85, qRgb(0, 128, 0)}};
    for (const auto& [where, expected] : parts) {
        for (const QImage& picture : {preview, shownAgain, thumb}) {
            const QRgb pixel =
                picture.pixel(int(where * picture.width()), picture.height() / 2);
            QVERIFY2(near(pixel, expected),
                     qPrintable(QString("%1 at %2 of %3 wide").arg(rgb(pixel)).arg(where).arg(picture.width())));
        }
    }
    QVERIFY(boxTexts().isEmpty());
}

QTEST_MAIN(tst_KpResources)
#include "tst_KpResources.moc"
