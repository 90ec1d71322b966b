// The product-property wizard: its shell, the product, family and property pages, skipping,
// the matching of choices to product IDs, the automatic-filling pages and the summary.

#include <QtTest>

#include "CatalogueTestSupport.h"
#include "KpMessageBox.h"
#include "KpOutsideNames.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTheme.h"
#include "KpWizPageAutoFill.h"
#include "KpWizPageProductProperty.h"
#include "KpWizPageSummary.h"
#include "KpWizard.h"
#include "KpWizardProductProperty.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace CatalogueTest;

namespace {

QString props(const QString& cover, const QString& pages, const QString& format = QString())
{
    QString text = QStringLiteral("<properties>")
                   + propertyXml("cover", cover, false, "cover", 1, false)
                   + propertyXml("pages", pages, false, "pages", 2, true);
    if (!format.isEmpty())
        text += propertyXml("export_format", format, false, "export_format", 3, false);
    return text + QStringLiteral("</properties>");
}

QString book(const QString& id, const QString& cover, const QString& pages, int price,
             const QString& extra = QString())
{
    return product(id, "image", "Photo book", 10,
                   "<genericName>Books</genericName>" + props(cover, pages, "pdf")
                       + CatalogueTest::prices({ { 0, price } }) + extra);
}

// Books: hard cover with 24, 48 and 96 pages (IDs out of numeric order), soft cover only with
// 24; a calendar family with one product and a single value per property.
QString fixtureCatalogue()
{
    return catalogue({ book("900", "hard", "48", 2900, "<deliveryTime>3</deliveryTime>"),
                       book("100", "hard", "24", 1900, "<deliveryTime>1</deliveryTime>"),
                       book("500", "hard", "96", 4900), book("901", "soft", "24", 1500),
                       product("700", "image", "Calendar", 20,
                               "<genericName>Calendars</genericName>" + props("spiral", "12")),
                       product("800", "poster", "Poster", 30, "<genericName>Posters</genericName>") });
}

QStringList buttonTexts(QButtonGroup* group)
{
    QStringList texts;
    if (group)
        for (QAbstractButton* b : group->buttons())
            texts << b->text();
    return texts;
}

void clickValue(KpWizPageProductProperty* page, const QString& value)
{
    for (QAbstractButton* b : page->buttonGroup()->buttons())
        if (b->text() == value)
            b->click();
}

// Runs the wizard's exec and, inside it, the steps; the wizard is closed afterwards if the
// steps left it open (a failed check), so exec always returns.
int runWizard(KpWizardProductProperty* wizard, const std::function<void()>& steps)
{
    QTimer::singleShot(0, wizard, [wizard, steps] {
        steps();
        QTimer::singleShot(0, wizard, [wizard] {
            if (wizard->isVisible())
                wizard->reject();
        });
    });
    return wizard->exec();
}

} // namespace

class TestPropertyWizard : public QObject
{
    Q_OBJECT

private:
    QStringList boxes;

private slots:
    void initTestCase()
    {
        initEnvironment();
        KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) {
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
        });
        readCatalogue(fixtureCatalogue());
    }
    void init() { boxes.clear(); }

    // ---- shell ----

    void resourceTextsAndPictures()
    {
        const QString text = KpPlatformIndependent::addResourcePath(QStringLiteral("properties/three_en.txt"));
        QVERIFY(KpTestSupport::writeFile(text, "A\nB\nC\n"));
        KpWizPage page;
        QCOMPARE(page.readLineFromFile(QStringLiteral("properties/three_en.txt"), QString()),
                 QStringLiteral("AB C "));
        QCOMPARE(page.readLineFromFile(QStringLiteral("properties/none.txt"), QString()),
                 QString());
        page.setInfoPixmap2(QStringLiteral("nothing"), QString());
        QVERIFY(page.infoPixmap.isNull());
        QVERIFY(page.infoText.isEmpty());

        KpWizard wizard;
        wizard.addPage(new QWizardPage);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No page found with id"));
        QVERIFY(!wizard.etPage(7));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be cast to KpWizPage"));
        QVERIFY(!wizard.etPage(0));
    }

    void valueOrder_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("numbers") << QStringList{ "10", "2", "1" } << QStringList{ "1", "2", "10" };
        QTest::newRow("words keep order") << QStringList{ "b", "a", "10" } << QStringList{ "b", "a", "10" };
        QTest::newRow("negative numbers") << QStringList{ "3", "-1", "0" } << QStringList{ "-1", "0", "3" };
        QTest::newRow("number then word") << QStringList{ "10", "word" } << QStringList{ "10", "word" };
        QTest::newRow("numbers then a word") << QStringList{ "30", "40", "Panorama" }
                                             << QStringList{ "30", "40", "Panorama" };
        QTest::newRow("word between numbers") << QStringList{ "40", "A4", "30" }
                                              << QStringList{ "40", "A4", "30" };
        QTest::newRow("leading zero is text") << QStringList{ "07", "5" } << QStringList{ "07", "5" };
        QTest::newRow("leading zero after a number") << QStringList{ "96", "048", "24" }
                                                     << QStringList{ "96", "048", "24" };
        QTest::newRow("blank is text") << QStringList{ "20", " 8" } << QStringList{ "20", " 8" };
        QTest::newRow("none") << QStringList{} << QStringList{};
    }
    void valueOrder()
    {
        QFETCH(QStringList, values);
        QTEST(KpWizPageProductProperty::orderValues(values), "shown");
    }

    // Every value a product family offers can be chosen on its page, with the text the
    // catalogue gives, and leads to the product that carries it.
    void everyOfferedValueLeadsToItsProduct_data()
    {
        QTest::addColumn<QStringList>("values");  // of the products 1, 2, 3
        QTest::addColumn<QStringList>("shown");   // empty: in the catalogue's order
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("productID");

        const QStringList formats{ "30", "40", "Panorama" };
        const QStringList pages{ "96", "048", "24" };
        QTest::newRow("word after numbers") << formats << QStringList() << "Panorama" << "3";
        QTest::newRow("number beside a word") << formats << QStringList() << "30" << "1";
        QTest::newRow("leading zero") << pages << QStringList() << "048" << "2";
        QTest::newRow("number beside a leading zero") << pages << QStringList() << "24" << "3";
        QTest::newRow("numbers only") << QStringList{ "40", "8", "30" }
                                      << QStringList{ "8", "30", "40" } << "8" << "2";
    }
    void everyOfferedValueLeadsToItsProduct()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, shown);
        QFETCH(QString, chosen);
        QFETCH(QString, productID);

        QStringList products;
        for (int i = 0; i < values.size(); ++i)
            products << product(QString::number(i + 1), "image", "Canvas", 10,
                                "<genericName>Canvases</genericName><properties>"
                                    + propertyXml("size", values.at(i), false, "size", 1, false)
                                    + "</properties>" + CatalogueTest::prices({ { 0, 1000 + i } }));
        readCatalogue(catalogue(products));
        if (shown.isEmpty()) {
            shown = KpProductList::instance()->valuesForProductProperty({ "1", "2", "3" }, "size");
            QStringList offeredByCatalogue = shown, written = values;
            offeredByCatalogue.sort();
            written.sort();
            QCOMPARE(offeredByCatalogue, written); // every value as written, none changed
        }
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createFromProductID("1", false,
                                                         KpWizardProductProperty::NewProduct));
        QVERIFY(w);
        auto* size = qobject_cast<KpWizPageProperty*>(w->page(w->propertyPageIds().value(0)));
        QVERIFY(size);
        QStringList offered;
        QString summary;
        bool finishEnabled = false;
        const int result = runWizard(w.get(), [&] {
            QCOMPARE(w->currentPage(), size);
            offered = buttonTexts(size->buttonGroup());
            clickValue(size, chosen);
            w->next();
            QCOMPARE(w->currentPage(), w->summaryPage());
            summary = w->summaryPage()->summaryText();
            finishEnabled = w->button(QWizard::FinishButton)->isEnabled();
            w->accept();
        });
        readCatalogue(fixtureCatalogue());
        QCOMPARE(offered, shown);
        QVERIFY2(summary.contains(QStringLiteral("<td>%1</td>").arg(productID)), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("<tr><td>size:</td><td>%1</td></tr>").arg(chosen)),
                 qPrintable(summary));
        QVERIFY(finishEnabled);
        QCOMPARE(result, 1);
        QCOMPARE(w->productID, productID);
        QVERIFY(boxes.isEmpty());
    }

    // Names and values of the catalogue stand in the page headers and the summary as they are
    // written: never as markup, never substituted twice.
    void catalogueNamesStandAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& name : KpTestSupport::boxFileNames()) {
            // A catalogue is XML, which cannot carry U+0001 or U+000B.
            if (name.first != QLatin1String("U+0001") && name.first != QLatin1String("U+000B"))
                QTest::newRow(qPrintable(name.first)) << name.second;
        }
    }
    void catalogueNamesStandAsTheyAre()
    {
        QFETCH(QString, name);
        const QString xml = name.toHtmlEscaped();
        QStringList products;
        for (const QString& value : { xml, QStringLiteral("x") })
            products << product(QString::number(products.size() + 1), "image", xml, 10,
                                "<genericName>" + xml + "</genericName><properties><property><name>" + xml
                                    + "</name><value>" + value + "</value><isGlobal>0</isGlobal><isMutable>0"
                                      "</isMutable><internalName>size</internalName><sort>1</sort></property>"
                                      "</properties>");
        readCatalogue(catalogue(products));
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createFromProductID("1", false, KpWizardProductProperty::NewProduct));
        QVERIFY(w);
        auto* size = qobject_cast<KpWizPageProperty*>(w->page(w->propertyPageIds().value(0)));
        QVERIFY(size);
        QString header;
        QString summary;
        const int result = runWizard(w.get(), [&] {
            QCOMPARE(w->currentPage(), size);
            for (QLabel* label : size->findChildren<QLabel*>()) {
                if (label->text().startsWith(QLatin1String("<font size")))
                    header = KpTestSupport::shownText(label);
            }
            clickValue(size, name);
            w->next();
            QCOMPARE(w->currentPage(), w->summaryPage());
            for (QLabel* label : w->summaryPage()->findChildren<QLabel*>()) {
                if (label->text() == w->summaryPage()->summaryText())
                    summary = KpTestSupport::shownText(label);
            }
            w->accept();
        });
        readCatalogue(fixtureCatalogue());
        QCOMPARE(result, 1);
        QVERIFY2(header.contains(QStringLiteral("Properties for ") + name + QLatin1Char('\n')), qPrintable(header));
        QVERIFY2(header.contains(QStringLiteral("Property \"") + name + QLatin1Char('"')), qPrintable(header));
        // The product's name, the property's name and its chosen value.
        QVERIFY2(summary.count(name) == 3, qPrintable(summary));
    }

    // The folder chosen for filling a product is named as it stands.
    void autoFillFolderStandsAsItIs_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& name : KpTestSupport::boxFileNames())
            QTest::newRow(qPrintable(name.first)) << name.second;
    }
    void autoFillFolderStandsAsItIs()
    {
        QFETCH(QString, name);
        QTemporaryDir base;
        const QString folder = base.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        KpWizPageAutoFillFiles::setFolderChooser([&folder](QWidget*, const QString&, const QString&) { return folder; });
        KpWizPageAutoFillFiles page(QStringLiteral("testeditor"), false);
        page.chooseAutoFillDirectory();
        KpWizPageAutoFillFiles::setFolderChooser({});
        QStringList shown;
        for (QLabel* label : page.findChildren<QLabel*>())
            shown << KpTestSupport::shownText(label);
        QVERIFY2(shown.contains(folder), qPrintable(shown.join(QLatin1Char('|'))));
    }

    // ---- building and skipping ----

    void pagesOfANewProduct()
    {
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createFromProductID("900", false,
                                                         KpWizardProductProperty::NewProduct));
        QVERIFY(w);
        // names, products of the family, cover, pages, export format, summary
        QCOMPARE(w->pageIds(), (QList<int>{ 0, 1, 2, 3, 4, 5 }));
        QCOMPARE(w->propertyPageIds(), (QList<int>{ 2, 3, 4 }));
        QCOMPARE(w->summaryPage()->pageId, 5);
        // one family and one product name: both passed over, the cover has two values
        QCOMPARE(w->firstNonEmptyPageId(0), 2);
        QCOMPARE(w->collectGenericName(), QStringLiteral("Books"));

        auto* cover = qobject_cast<KpWizPageProperty*>(w->page(2));
        auto* pages = qobject_cast<KpWizPageProperty*>(w->page(3));
        const int result = runWizard(w.get(), [&] {
            QCOMPARE(w->currentId(), 2);
            QStringList covers = buttonTexts(cover->buttonGroup());
            covers.sort();
            QCOMPARE(covers, (QStringList{ "hard", "soft" }));
            QVERIFY(!cover->isComplete());
            QVERIFY(cover->findChild<QLabel*>("propertyNote")->text().contains("can't be changed later on"));
            clickValue(cover, "soft");
            QVERIFY(cover->isComplete());
            // soft covers come with 24 pages only: straight to the summary
            w->next();
            QCOMPARE(w->currentId(), 5);
            QVERIFY(w->summaryPage()->summaryText().contains("<td>901</td>"));
            w->back();
            clickValue(cover, "hard");
            w->next();
            QCOMPARE(w->currentId(), 3);
            QCOMPARE(buttonTexts(pages->buttonGroup()), (QStringList{ "24", "48", "96" }));
            QVERIFY(!pages->findChild<QLabel*>("propertyNote")); // mutable: no note
            clickValue(pages, "96");
            w->back();
            // changing the cover again throws the later page's choice away
            clickValue(cover, "soft");
            clickValue(cover, "hard");
            QVERIFY(!pages->buttonGroup());
            w->next();
            QVERIFY(!pages->buttonGroup()->checkedButton());
            clickValue(pages, "96");
            w->next();
            QCOMPARE(w->currentId(), 5);
            const QString summary = w->summaryPage()->summaryText();
            QVERIFY(summary.contains("<tr><td>Number:</td><td>500</td></tr>"));
            QVERIFY(summary.contains("<tr><td>cover:</td><td>hard</td></tr>"));
            QVERIFY(!summary.contains("export_format"));
            QVERIFY(w->currentPage()->isComplete());
            w->accept();
        });
        QCOMPARE(result, 1);
        QCOMPARE(w->productID, QStringLiteral("500"));
        QVERIFY(!w->updateAll());
        QVERIFY(w->autoFillFiles(false).isEmpty());
    }

    void aSingleVariantOpensOnTheSummary()
    {
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createFromProductID("700", false,
                                                         KpWizardProductProperty::NewProduct));
        QCOMPARE(w->firstNonEmptyPageId(0), w->summaryPage()->pageId);
        const int result = runWizard(w.get(), [&] {
            QCOMPARE(w->currentPage(), w->summaryPage());
            // a new standard single-picture product goes on to its pictures
            QCOMPARE(w->currentPage()->buttonText(QWizard::FinishButton),
                     QStringLiteral("Select picture(s)"));
            w->accept();
        });
        QCOMPARE(result, 1);
        QCOMPARE(w->productID, QStringLiteral("700"));
    }

    void creationFailures()
    {
        QTest::ignoreMessage(QtWarningMsg, "KpWizardProductProperty::createFromProductID: nonexistent productID: 4711");
        QVERIFY(!KpWizardProductProperty::createFromProductID("4711", false,
                                                              KpWizardProductProperty::NewProduct));
        QTest::ignoreMessage(QtWarningMsg, "Interner Fehler: Produktliste leer");
        std::unique_ptr<KpWizardProductProperty> empty(KpWizardProductProperty::createFromProductList(
            {}, false, KpWizardProductProperty::NewProduct));
        QVERIFY(empty);
        QVERIFY(!empty->hasPages());
        QCOMPARE(empty->exec(), 0);
        QVERIFY(!empty->isVisible());
    }

    // ---- changing a cart line ----

    void updateMode()
    {
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createUpdateProperties("900", false));
        QCOMPARE(w->objectName(), QStringLiteral("productPropertyWizard"));
        QCOMPARE(w->pageIds(), (QList<int>{ 0, 1, 2, 3 })); // cover, pages, format, summary
        auto* cover = qobject_cast<KpWizPageProperty*>(w->page(0));
        auto* pages = qobject_cast<KpWizPageProperty*>(w->page(1));
        const int result = runWizard(w.get(), [&] {
            QCOMPARE(w->currentId(), 0);
            QCOMPARE(cover->buttonGroup()->checkedButton()->text(), QStringLiteral("hard"));
            QVERIFY(!cover->buttonGroup()->checkedButton()->isEnabled());
            QVERIFY(cover->findChild<QLabel*>("propertyNote")->text().contains("can't be changed."));
            w->next();
            QCOMPARE(pages->buttonGroup()->checkedButton()->text(), QStringLiteral("48"));
            QVERIFY(!pages->buttonGroup()->checkedButton()->isEnabled());
            QVERIFY(pages->findChild<QLabel*>("propertyNote")->text().contains("only be changed by editing"));
            w->next();
            QCOMPARE(w->currentPage(), w->summaryPage());
            QVERIFY(w->summaryPage()->summaryText().contains("3 workdays"));
            QCOMPARE(w->currentPage()->buttonText(QWizard::FinishButton), QStringLiteral("Done"));
            QVERIFY(w->summaryPage()->checkBox());
            QVERIFY(w->summaryPage()->checkBox()->text().contains("\"Photo book\""));
            w->summaryPage()->checkBox()->setChecked(true);
            w->accept();
        });
        QCOMPARE(result, 1);
        QCOMPARE(w->productID, QStringLiteral("900"));
        QVERIFY(w->updateAll());
    }

    // ---- automatic filling ----

    // With a theme chosen, the new product is filled only with pictures the customer chose:
    // the pictures of the files page's start folder are no choice.
    void themeFillsOnlyWithChosenPictures()
    {
        QTemporaryDir pictures;
        for (int i = 0; i < 3; ++i) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(QDir::home().filePath(QStringLiteral("start%1.jpg").arg(i))));
            QVERIFY(image.save(pictures.filePath(QStringLiteral("p%1.jpg").arg(i))));
        }
        KpWizPageAutoFillFiles::setFolderChooser(
            [&pictures](QWidget*, const QString&, const QString&) { return pictures.path(); });
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createFromProductID("900", true,
                                                         KpWizardProductProperty::NewProduct));
        KpWizPageAutoFillFiles* files = w->autoFillFilesPage();
        QVERIFY(files);
        QCOMPARE(files->autoFillFiles(false).size(), 3); // the start folder holds pictures
        w->setSelectedTheme(new KpTheme(QStringLiteral("testeditor"), QStringLiteral("winter"), QString()));
        const QStringList unchosen = w->autoFillFiles(false);
        files->chooseAutoFillDirectory();
        const QStringList chosen = w->autoFillFiles(false);
        KpWizPageAutoFillFiles::setFolderChooser({});
        for (int i = 0; i < 3; ++i)
            QFile::remove(QDir::home().filePath(QStringLiteral("start%1.jpg").arg(i)));
        QVERIFY2(unchosen.isEmpty(), qPrintable(unchosen.join(QLatin1Char(','))));
        QCOMPARE(chosen.size(), 3);
        QVERIFY(chosen.first().startsWith(pictures.path()));
    }

    void autoFillPagesStandForThePageCount()
    {
        QTemporaryDir pictures;
        for (int i = 0; i < 10; ++i) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(pictures.filePath(QStringLiteral("p%1.jpg").arg(i))));
        }
        KpWizPageAutoFillFiles::setFolderChooser(
            [&pictures](QWidget*, const QString& caption, const QString&) {
                return caption == QLatin1String("New data directory") ? pictures.path() : QString();
            });
        std::unique_ptr<KpWizardProductProperty> w(
            KpWizardProductProperty::createFromProductID("900", true,
                                                         KpWizardProductProperty::NewProduct));
        // names, products, cover, format, files, strategy, summary: no page for "pages"
        QCOMPARE(w->propertyPageIds(), (QList<int>{ 2, 3 }));
        QCOMPARE(w->autoFillFilesPage()->pageId, 4);
        QCOMPARE(w->autoFillStrategyPage()->pageId, 5);
        QCOMPARE(w->summaryPage()->pageId, 6);
        auto* cover = qobject_cast<KpWizPageProperty*>(w->page(2));
        KpWizPageAutoFillFiles* files = w->autoFillFilesPage();
        KpWizPageAutoFillStrategy* strategy = w->autoFillStrategyPage();
        const int result = runWizard(w.get(), [&] {
            clickValue(cover, "hard");
            w->next();
            QCOMPARE(w->currentPage(), files);
            QVERIFY(!files->albumButton()); // no iPhoto library here
            files->chooseAutoFillDirectory();
            QVERIFY(files->directoryButton()->isChecked());
            QCOMPARE(files->autoFillFiles(false).size(), 10);
            w->next();
            QCOMPARE(w->currentPage(), strategy);
            QCOMPARE(strategy->imageCount(), 10);
            QCOMPARE(strategy->slider()->maximum(), 2);
            QCOMPARE(strategy->slider()->value(), 1);
            QCOMPARE(strategy->pageCount(), 48);
            QCOMPARE(strategy->productID(), QStringLiteral("900"));
            QVERIFY(strategy->lowerLabel()->text().contains("CAUTION: Product contains empty pages!"));
            strategy->slider()->setValue(0);
            QCOMPARE(strategy->pageCount(), 24);
            QCOMPARE(strategy->productID(), QStringLiteral("100"));
            QVERIFY(strategy->upperLabel()->text().startsWith("24 pages: "));
            QVERIFY(strategy->style().isNull()); // the catalogue's products have no styles
            w->next();
            QCOMPARE(w->currentPage(), w->summaryPage());
            QVERIFY(w->summaryPage()->summaryText().contains("<td>100</td>"));
            QVERIFY(w->summaryPage()->summaryText().contains("1 workday<"));
            w->accept();
        });
        KpWizPageAutoFillFiles::setFolderChooser({});
        QCOMPARE(result, 1);
        QCOMPARE(w->productID, QStringLiteral("100"));
        QCOMPARE(w->autoFillFiles(false).size(), 10);
    }

    void picturesPerPage_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("text");
        QTest::newRow("100 on 24") << 100 << "4-5 images per page\n";
        QTest::newRow("96 on 24") << 96 << "4 images per page\n";
        QTest::newRow("none") << 0 << "";
    }
    void picturesPerPage()
    {
        QFETCH(int, pictures);
        QTemporaryDir folder;
        for (int i = 0; i < pictures; ++i) {
            QFile f(folder.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        KpWizPageAutoFillFiles::setFolderChooser(
            [&folder](QWidget*, const QString&, const QString&) { return folder.path(); });
        std::unique_ptr<KpWizardProductProperty> w(KpWizardProductProperty::createEasyForID("100"));
        QCOMPARE(w->firstNonEmptyPageId(0), 0); // the files page opens the easy wizard
        runWizard(w.get(), [&] {
            w->autoFillFilesPage()->chooseAutoFillDirectory();
            w->next();
            KpWizPageAutoFillStrategy* strategy = w->autoFillStrategyPage();
            // 24/48/96 of the hard cover: start at 48, move to 24
            strategy->slider()->setValue(0);
            QTEST(strategy->lowerLabel()->text(), "text");
            w->reject();
        });
        KpWizPageAutoFillFiles::setFolderChooser({});
    }

    // Page counts are numbers: values written "024", " 48" and "096" give 24, 48 and 96 pages,
    // each slider position names its product and its price.
    void pageCountsWithLeadingZerosOrBlanks()
    {
        readCatalogue(catalogue({ book("610", "hard", "024", 1900), book("620", "hard", " 48", 2900),
                                  book("630", "hard", "096", 4900) }));
        QTemporaryDir folder;
        KpWizPageAutoFillFiles::setFolderChooser(
            [&folder](QWidget*, const QString&, const QString&) { return folder.path(); });
        std::unique_ptr<KpWizardProductProperty> w(KpWizardProductProperty::createEasyForID("610"));
        QStringList ids, counts, labels;
        runWizard(w.get(), [&] {
            w->autoFillFilesPage()->chooseAutoFillDirectory();
            w->next();
            KpWizPageAutoFillStrategy* strategy = w->autoFillStrategyPage();
            QCOMPARE(strategy->slider()->maximum(), 2);
            for (int position = 0; position <= 2; ++position) {
                strategy->slider()->setValue(position);
                if (position == 1)
                    strategy->sliderMoved(1); // the start position: no change signal
                counts << QString::number(strategy->pageCount());
                ids << strategy->productID();
                labels << strategy->upperLabel()->text();
            }
            w->reject();
        });
        KpWizPageAutoFillFiles::setFolderChooser({});
        readCatalogue(fixtureCatalogue());
        QCOMPARE(counts, (QStringList{ "24", "48", "96" }));
        QCOMPARE(ids, (QStringList{ "610", "620", "630" }));
        for (const QString& label : labels)
            QVERIFY2(!label.contains(QStringLiteral("-0.01")), qPrintable(label));
        QVERIFY2(labels.value(0).startsWith(QStringLiteral("24 pages: 19.00")), qPrintable(labels.value(0)));
        QVERIFY2(labels.value(2).startsWith(QStringLiteral("96 pages: 49.00")), qPrintable(labels.value(2)));
    }

    void noMatchingProductKeepsTheWizardOpen()
    {
        // The poster has no page count: the strategy page finds no product.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no attribute 'pages' and no variation"));
        std::unique_ptr<KpWizardProductProperty> w(KpWizardProductProperty::createEasyForID("800"));
        bool stillOpen = false;
        const int result = runWizard(w.get(), [&] {
            w->next();
            w->accept();
            stillOpen = w->isVisible();
        });
        QVERIFY(stillOpen);
        QCOMPARE(result, 0);
        QCOMPARE(boxes, QStringList{ "Product selection.|Product is not available." });
        QCOMPARE(w->productID, QStringLiteral("800"));
    }
};

QTEST_MAIN(TestPropertyWizard)
#include "tst_propertywizard.moc"
