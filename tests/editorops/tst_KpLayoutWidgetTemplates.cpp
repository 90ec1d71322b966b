// Thumbnails of page groups, printing a product to a file a designer names, and saving a
// product as a product template.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFunProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpMessageBox.h"
#include "KpOutsideNames.h"
#include "KpPage.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QMessageBox>
#include <QtGui/QImageReader>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QRadioButton>

using namespace fun_040904;

namespace {

// Order files as a test says; records what it is asked to print and to do.
class PrintingProduct : public KpComplexProduct
{
public:
    using KpComplexProduct::KpComplexProduct;
    QList<QHash<QString, QString>> orderFileData(const QString&, const QString&) override
    {
        QList<QHash<QString, QString>> files;
        for (const QString& name : orderFiles)
            files << QHash<QString, QString>{{"filename", name}};
        return files;
    }
    bool print(const QString& pdfPath, const QString& layoutPath) override
    {
        printed << pdfPath << layoutPath;
        return !printFails;
    }
    bool changeRestrictionsToStandard(int standard) override
    {
        restrictions << standard;
        return true;
    }
    QStringList orderFiles;
    QStringList printed;
    bool printFails = false;
    QList<int> restrictions;
};

} // namespace

class tst_KpLayoutWidgetTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void thumbnailSize_data();
    void thumbnailSize();
    void thumbnailImage();
    void printProduct_data();
    void printProduct();
    void funProductsPrintAJpeg();
    void saveProductTemplate_data();
    void saveProductTemplate();
    void failuresAreTold_data();
    void failuresAreTold();
    void namesInFailuresStandAsTheyAre_data();
    void namesInFailuresStandAsTheyAre();

private:
    std::unique_ptr<KpEditorHost> myEnv;
    std::shared_ptr<KpScriptedDialogs> myDialogs;
    KpLayoutWidget* myWidget = nullptr;
    PrintingProduct* myProduct = nullptr;
};

void tst_KpLayoutWidgetTemplates::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"pages", "24"}};
    myDialogs = KpScriptedDialogs::install();
    myWidget = new KpLayoutWidget();
    myProduct = new PrintingProduct(QDir(myEnv->tree.newContainer("print.cpr")), "5001");
    KpEditorTestSupport::addSpread(*myProduct);
    myWidget->setProduct(myProduct);
    // The container holds its layout file, as a product in the editor does.
    myProduct->save();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    KpEditorTestSupport::boxTexts().clear();
}

void tst_KpLayoutWidgetTemplates::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    delete myWidget;
    myWidget = nullptr;
    KpScriptedDialogs::uninstall();
    myDialogs.reset();
    myEnv.reset();
}

void tst_KpLayoutWidgetTemplates::thumbnailSize_data()
{
    QTest::addColumn<QSizeF>("rect");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("portrait page") << QSizeF(300, 450) << QSize(86, 129);
    QTest::newRow("budget exactly") << QSizeF(150, 75) << QSize(150, 75);
    QTest::newRow("small page keeps its shape") << QSizeF(10, 40) << QSize(53, 212);
    QTest::newRow("tiny square") << QSizeF(1, 1) << QSize(106, 106);
    QTest::newRow("empty") << QSizeF(0, 100) << QSize();
}

void tst_KpLayoutWidgetTemplates::thumbnailSize()
{
    QFETCH(QSizeF, rect);
    QFETCH(QSize, expected);
    QCOMPARE(KpLayoutWidget::thumbnailSize(rect, 11250), expected);
}

void tst_KpLayoutWidgetTemplates::thumbnailImage()
{
    KpGIPageGroup* group = myProduct->pageGroupAt(0);
    const QString path = myEnv->tree.root() + "/thumb.jpg";
    QVERIFY(myWidget->createThumbnailImage(group, QRectF(0, 0, 100, 100), path));
    QCOMPARE(QImageReader(path).size(), QSize(106, 106));
    QCOMPARE(group->kpgscene()->pixmapQuality(), 1);
    QVERIFY(!myWidget->createThumbnailImage(nullptr, QRectF(0, 0, 100, 100), path + "2.jpg"));
    QVERIFY(!QFile::exists(path + "2.jpg"));
    // A folder in the way cannot be written.
    QVERIFY(QDir().mkpath(myEnv->tree.root() + "/dir.jpg"));
    QVERIFY(!myWidget->createThumbnailImage(group, QRectF(0, 0, 100, 100),
                                            myEnv->tree.root() + "/dir.jpg"));
}

void tst_KpLayoutWidgetTemplates::printProduct_data()
{
    QTest::addColumn<QStringList>("orderFiles");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("printed");

    QTest::newRow("jpeg") << QStringList{"x_all.JPG", "layout.vlx"} << "/out/book"
                          << QStringList{"/out/book.jpg", "/out/book.xml"};
    QTest::newRow("first wins") << QStringList{"layout.vlx", "all.pdf", "x.jpg"} << "/out/book"
                                << QStringList{"/out/book.pdf", "/out/book.xml"};
    QTest::newRow("neither: pdf") << QStringList{"layout.vlx"} << "/out/b"
                                  << QStringList{"/out/b.pdf", "/out/b.xml"};
    QTest::newRow("cancelled") << QStringList{"all.pdf"} << QString() << QStringList();
}

void tst_KpLayoutWidgetTemplates::printProduct()
{
    QFETCH(QStringList, orderFiles);
    QFETCH(QString, answer);
    QFETCH(QStringList, printed);
    myProduct->orderFiles = orderFiles;
    myProduct->pageGroupAt(0)->setSelected(true);
    myDialogs->saveFileNames << answer;
    myWidget->printProduct();
    QCOMPARE(myProduct->printed, printed);
    QCOMPARE(myDialogs->asked.size(), 1);
    QVERIFY(myProduct->pageGroupAt(0)->kpgscene()->selectedItems().isEmpty());
}

void tst_KpLayoutWidgetTemplates::funProductsPrintAJpeg()
{
    KpFunProduct fun(QDir(myEnv->tree.newContainer("fun.cpr")), "5001");
    QCOMPARE(KpLayoutWidget::printSuffix(fun.orderFileData("5001", "fun.cpr")),
             QString(".jpg"));
}

void tst_KpLayoutWidgetTemplates::saveProductTemplate_data()
{
    QTest::addColumn<int>("dialogResult");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<bool>("folderGiven");

    QTest::newRow("cancelled") << int(QDialog::Rejected) << false << true;
    QTest::newRow("current restrictions") << int(QDialog::Accepted) << false << true;
    QTest::newRow("standard restrictions") << int(QDialog::Accepted) << true << true;
    QTest::newRow("no folder") << int(QDialog::Accepted) << false << false;
}

void tst_KpLayoutWidgetTemplates::saveProductTemplate()
{
    QFETCH(int, dialogResult);
    QFETCH(bool, standard);
    QFETCH(bool, folderGiven);

    QString title;
    myDialogs->dialogs << [&](QDialog* dialog) {
        title = dialog->windowTitle();
        auto* button = dialog->findChild<QRadioButton*>(standard ? "standardRestrictions"
                                                                 : "currentRestrictions");
        button->setChecked(true);
        return dialogResult;
    };
    const QString target = myEnv->tree.root() + "/template";
    myDialogs->saveFileNames << (folderGiven ? target : QString());
    const QString thumbnail = myProduct->containerDir().filePath("thumbnail.jpg");
    QFile::remove(thumbnail);
    myWidget->saveProductTemplate();

    QCOMPARE(title, QString("5001"));
    const bool accepted = dialogResult == QDialog::Accepted;
    QCOMPARE(myProduct->restrictions, standard ? QList<int>{2} : QList<int>());
    // The folder question comes only after the restrictions were chosen.
    QCOMPARE(myDialogs->saveFileNames.size(), accepted ? 0 : 1);
    QCOMPARE(QFile::exists(thumbnail), accepted);
    QCOMPARE(myEnv->host.calls("createCPRTemplate"), accepted && folderGiven ? 1 : 0);
}

void tst_KpLayoutWidgetTemplates::failuresAreTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told");
    QTest::newRow("print written") << "print" << false << "en" << QString();
    QTest::newRow("print failed")
        << "print" << true << "en"
        << "Printing failed.|The product could not be written to %0/out/book.pdf.";
    QTest::newRow("print failed, German")
        << "print" << true << "de"
        << "Drucken fehlgeschlagen.|Das Produkt konnte nicht nach %0/out/book.pdf geschrieben "
           "werden.";
    QTest::newRow("template copied") << "template" << false << "en" << QString();
    QTest::newRow("template not copied")
        << "template" << true << "en"
        << "Template not saved.|The product could not be copied into the template folder "
           "%0/template.";
    QTest::newRow("template not copied, German")
        << "template" << true << "de"
        << "Vorlage nicht gespeichert.|Das Produkt konnte nicht in den Vorlagenordner "
           "%0/template kopiert werden.";
}

// A print or a copy to a template that fails is told to the customer, not only logged.
void tst_KpLayoutWidgetTemplates::failuresAreTold()
{
    QFETCH(QString, action);
    QFETCH(bool, fails);
    QFETCH(QString, language);
    QFETCH(QString, told);
    myEnv->host.languageCode = language;
    const QString root = myEnv->tree.root();
    if (action == "print") {
        myProduct->orderFiles = QStringList{"all.pdf"};
        myProduct->printFails = fails;
        myDialogs->saveFileNames << root + "/out/book";
        myWidget->printProduct();
        QCOMPARE(myProduct->printed.size(), 2);
    } else {
        myDialogs->dialogs << [](QDialog*) { return int(QDialog::Accepted); };
        const QString target = root + "/template";
        // A file where the template folder should be: nothing can be copied there.
        if (fails)
            QVERIFY(KpEditorTestSupport::writeFile(target, "in the way"));
        myDialogs->saveFileNames << target;
        myWidget->saveProductTemplate();
        QCOMPARE(myEnv->host.calls("createCPRTemplate"), 1);
        QCOMPARE(QFileInfo(target + "/layout.xml").isFile(), !fails);
    }
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             told.isEmpty() ? QStringList() : QStringList(told.replace("%0", root)));
}

void tst_KpLayoutWidgetTemplates::namesInFailuresStandAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    for (const auto& name : KpTestSupport::boxFileNames())
        QTest::newRow(qPrintable(name.first)) << name.second;
}

// The file the customer chose for a print that failed is named as it stands, whatever it holds.
void tst_KpLayoutWidgetTemplates::namesInFailuresStandAsTheyAre()
{
    QFETCH(QString, name);
    const QString root = myEnv->tree.root();
    myProduct->orderFiles = QStringList{"all.pdf"};
    myProduct->printFails = true;
    myDialogs->saveFileNames << root + "/out/" + name;
    QStringList seen;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&seen](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        seen << KpTestSupport::shownText(box, false) + QLatin1Char('|') + KpTestSupport::shownText(box, true);
        return box->button(QMessageBox::Ok);
    });
    myWidget->printProduct();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    QCOMPARE(seen, QStringList{"Printing failed.|The product could not be written to " + root + "/out/" + name
                               + ".pdf."});
}

QTEST_MAIN(tst_KpLayoutWidgetTemplates)
#include "tst_KpLayoutWidgetTemplates.moc"
