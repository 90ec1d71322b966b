// The classic CD wizard: its pages and titles, the payment pages it skips, the terms that gate
// Next, every outcome of the burn step with the fake burner, the burn screen left out going
// back, and the closing texts; the CD screens of the wizard factory and the speed choice.
#include <QtTest/QtTest>

#include "KpBurnerSpeedComboBox.h"
#include "KpCDBurner.h"
#include "KpCDBurnerFake.h"
#include "KpCDOrderWizard.h"
#include "KpCDOrderCollector.h"
#include "KpCDTestOrder.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpFullDisc.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpWizardFactory.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextBrowser>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList boxTitles()
{
    QStringList titles;
    for (const QString& text : KpTestSupport::boxTexts())
        titles << text.section(QLatin1Char('|'), 0, 0);
    return titles;
}

// The classic CD wizard with a delivery choice of its own: the lab sends CDs by mail, paid by
// direct debit, PayPal or invoice.
class ProbeCDWizard : public KpCDOrderWizard
{
public:
    ProbeCDWizard(KpWizardFactory* factory, KpOrder* order)
        : KpCDOrderWizard((useCDDeliveries(), factory), nullptr, order)
    {
    }
    static void useCDDeliveries()
    {
        KpDeliveryMethods::instance();
        KpDeliveryMethods::deliveries.clear();
        KpDeliveryMethod method;
        method.type = QStringLiteral("CD");
        for (const char* code : {"DEBIT", "PAYPAL", "INVOICE"})
            method.payments.append(KpPaymentMethod(QLatin1String(code), 0, 0));
        KpDeliveryMethods::deliveries.append(method);
    }
    void choose(const QString& name)
    {
        myReceiveSelectionScreen->findChild<QRadioButton*>(name)->setChecked(true);
    }
};

// Where the text of the document's block with this text starts and ends, across the document
// (table cells included); a null range when no block holds it.
QPair<qreal, qreal> textSpan(QTextDocument* document, const QString& text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() != text || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        const QRectF box = document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        return { box.left() + line.x(), box.left() + line.x() + line.naturalTextWidth() };
    }
    return {};
}

// Where a label of the screen stands once the screen has the size of the wizard's pages.
QRect laidOut(QWidget* screen, const QSize& size, const QString& label)
{
    screen->resize(size);
    screen->layout()->setGeometry(QRect(QPoint(0, 0), size));
    QLabel* widget = screen->findChild<QLabel*>(label);
    return widget ? widget->geometry() : QRect();
}

} // namespace

class TestCDClassic : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KpCDTestOrder> myOrder;
    std::unique_ptr<ProbeCDWizard> myWizard;

    // language: the texts of the wizard's screens ("de" or "en"); empty: the configuration's.
    ProbeCDWizard* wizard(const QString& elements = QString(), const QString& language = QString())
    {
        myWizard.reset();
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(elements);
        if (!language.isEmpty())
            KpTR::setSourceLanguage(language);
        myOrder->fillCart();
        KpTestSupport::writeFile(KpConfig::instance()->addTextPath(QStringLiteral("cdsend2.txt")),
                                 "Photo Lab<br>Postfach 1");
        myWizard = std::make_unique<ProbeCDWizard>(myOrder->environment->wizards, myOrder->cart);
        myWizard->show();
        return myWizard.get();
    }

    // From the first page to the burner selection, paying by debit.
    void toBurnerSelection() { toScreen(myWizard->selectBurnerScreen()); }
    // From the first page to this screen, paying by debit.
    void toScreen(QWidget* screen)
    {
        while (myWizard->currentPage() != screen) {
            if (myWizard->currentPage() == myWizard->receiveSelectionScreen())
                myWizard->choose(QStringLiteral("MAIL/DEBIT"));
            QWidget* before = myWizard->currentPage();
            myWizard->next();
            QVERIFY(myWizard->currentPage() != before);
        }
    }

    // After a successful burn step: the album page (the pictures may be kept as an album),
    // whose Next leads to the final page.
    void passAlbumPage()
    {
        QCOMPARE(myWizard->currentPage(), myWizard->albumScreen());
        myWizard->next();
    }

    // An invoice address of first name, last name (mandatory) and city.
    static QString addressElements()
    {
        return QStringLiteral(
            "<customer><mustfield>lastname</mustfield></customer>"
            "<invoiceaddress><row><element field=\"firstname\" width=\"50\"/>"
            "<element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
            "<row><element field=\"city\"/></row></invoiceaddress>");
    }

    // The last name stored on this computer.
    static QString storedLastName()
    {
        KpCustomer stored;
        stored.load();
        return stored.get(QStringLiteral("lastname"));
    }

    QString finalText() const
    {
        return myWizard->finalCDScreen()->findChild<QLabel*>(QStringLiteral("finalCDTextLabel"))->text();
    }

private slots:
    void initTestCase() { KpClock::setSleeper([](int) { QThread::msleep(1); }); }
    void cleanup()
    {
        myWizard.reset();
        myOrder.reset();
    }
    void cleanupTestCase() { KpClock::setSleeper({}); }

    void pagesAndTitles()
    {
        ProbeCDWizard* w = wizard();
        QCOMPARE(w->windowTitle(), QStringLiteral("Assistant for CD ordering of pictures"));
        QStringList titles;
        for (int i = 0; i < w->pageCount(); ++i)
            titles << w->title(w->page(i)).left(2);
        QCOMPARE(titles, QStringList({"24", "30", "32", "33", "32", "31", "70", "71", "71", "91"}));
        QCOMPARE(w->selectBurnerScreen()->findChild<QComboBox*>(QStringLiteral("selectBurnerCombo"))->currentText(),
                 QStringLiteral("Test writer"));
        QVERIFY(w->burnScreen()->findChild<QProgressBar*>(QStringLiteral("burnProgress")));
        QVERIFY(w->ourLabel());
        QCOMPARE(w->imageFileName(), QStringLiteral("pictureorder.iso"));
    }

    void debitSkipsCardAndPayPal()
    {
        ProbeCDWizard* w = wizard();
        w->next(); // address
        QCOMPARE(w->currentPage(), w->receiveSelectionScreen());
        w->choose(QStringLiteral("MAIL/DEBIT"));
        w->next();
        QCOMPARE(w->currentPage(), w->bankAccountScreen());
        w->next(); // the order's lines
        w->next();
        QCOMPARE(w->currentPage(), w->selectBurnerScreen());
        QVERIFY(!w->appropriate(w->creditCardScreen()));
        QVERIFY(!w->appropriate(w->paypalScreen()));
        QVERIFY(w->appropriate(w->burnScreen()));
    }

    void termsGateNext()
    {
        ProbeCDWizard* w = wizard();
        toBurnerSelection();
        auto* terms = w->selectBurnerScreen()->findChild<QCheckBox*>(QStringLiteral("terms"));
        QVERIFY(terms);
        QVERIFY(w->selectBurnerScreen()->findChild<QPushButton*>(QStringLiteral("showagb")));
        QVERIFY(!w->nextButton()->isEnabled());
        terms->click();
        QVERIFY(w->nextButton()->isEnabled());
        terms->click();
        QVERIFY(!w->nextButton()->isEnabled());

        wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        QVERIFY(!myWizard->selectBurnerScreen()->findChild<QCheckBox*>(QStringLiteral("terms")));
        QVERIFY(myWizard->nextButton()->isEnabled());
    }

    void writtenDiscEndsOnTheFinalScreen()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        w->next();
        passAlbumPage();
        QCOMPARE(w->currentPage(), w->finalCDScreen());
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("There is no CD in the disk drive.")});
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(QFileInfo::exists(myOrder->imagePath()));
        QVERIFY(!w->cancelButton()->isVisible());
        QVERIFY(!w->backButton()->isVisible());
        QVERIFY(w->finishButton()->isVisible());
        QCOMPARE(finalText(),
                 QStringLiteral("<qt>Thank you for writing this CD. Please send the CD correctly stamped via mail "
                                " to the following address:<p>Photo Lab<br>Postfach 1<p>Please note that prices "
                                "could have changed. To see the current price please use the \"Update prices\" "
                                "button or use <i>update</i>-&gt;<i>prices&products</i><p></qt>"));
        // Going back never reaches the burn screen.
        QVERIFY(!w->appropriate(w->burnScreen()));
    }

    void failedStepsStayOnTheBurnerSelection_data()
    {
        QTest::addColumn<bool>("build");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("folderKept");
        QTest::newRow("image") << false << "Writing diskimage failed." << true;
        QTest::newRow("burn") << true << "Writing of data to the medium failed." << false;
    }
    void failedStepsStayOnTheBurnerSelection()
    {
        QFETCH(bool, build);
        QFETCH(QString, box);
        QFETCH(bool, folderKept);
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        myOrder->burner->buildSucceeds = build;
        myOrder->burner->burnSucceeds = false;
        toBurnerSelection();
        w->next();
        QCOMPARE(w->currentPage(), w->selectBurnerScreen());
        QVERIFY(w->isVisible());
        QCOMPARE(boxTitles().last(), box);
        QCOMPARE(QFileInfo::exists(myOrder->dayFolder()), folderKept);
        // A second try writes a folder of its own and succeeds.
        myOrder->burner->buildSucceeds = true;
        myOrder->burner->burnSucceeds = true;
        w->next();
        passAlbumPage();
        QCOMPARE(w->currentPage(), w->finalCDScreen());
    }

    // A full desktop while the disc is put together: the disc box alone, the wizard stays on
    // the burner selection with what was typed and writes nothing; with room again the next try
    // writes the disc for the address typed once.
    void fullDesktopStaysOnTheBurnerSelectionWithWhatWasTyped()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>") + addressElements());
        w->addressScreen()->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->setText(QStringLiteral("Mustermann"));
        toBurnerSelection();
        bool full = true;
        const FullDesktop spaceAgain(&full);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            {
                KpTestSupport::FullDisc disc(64);
                QVERIFY(disc.isFull());
                w->next();
            }
            QCOMPARE(w->currentPage(), w->selectBurnerScreen());
            QVERIFY(w->isVisible());
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ fullDiscBox(true) });
            QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
            QVERIFY(myOrder->burner->calls.isEmpty());
        }
        full = false;
        w->back();
        QCOMPARE(w->addressScreen()->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->text(),
                 QStringLiteral("Mustermann"));
        toBurnerSelection();
        w->next();
        passAlbumPage();
        QCOMPARE(w->currentPage(), w->finalCDScreen());
        QCOMPARE(KpTestSupport::boxTexts().first(), fullDiscBox(true));
        QCOMPARE(boxTitles(), (QStringList{ QStringLiteral("Writing failed."),
                                            QStringLiteral("There is no CD in the disk drive.") }));
        QCOMPARE(myOrder->cart->customer()->get(QStringLiteral("lastname")), QStringLiteral("Mustermann"));
    }

    // The disc image does not fit on the desktop's disc: the box says so with what is needed and
    // what to do; the screen does not claim an image; nothing of the attempt stays on the
    // desktop, and the wizard stays on the burner selection; with room the next try writes.
    void imageThatDoesNotFitStaysOnTheBurnerSelection()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        bool full = true;
        const FullDesktop spaceAgain(&full);
        myOrder->burner->buildSucceeds = false;
        const QString desktop = QDir::toNativeSeparators(QDir(KpConfig::cdImageDirectory()).absolutePath());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            w->next();
            QCOMPARE(w->currentPage(), w->selectBurnerScreen());
            QVERIFY(w->isVisible());
            QCOMPARE(KpTestSupport::boxTexts(),
                     QStringList{ QStringLiteral(
                         "Writing diskimage failed.|<qt>A problem occured while writing the diskimage.<br><br>There "
                         "is not enough free disc space in the folder %1 for the disc image of your order: it needs "
                         "about 11 MB, and 0 MB are free.<br><br>Please free some disc space on that drive (for "
                         "example by deleting files you no longer need and emptying the waste basket), then write "
                         "the CD again: the addresses and choices you entered are kept.</qt>").arg(desktop) });
            QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
            QVERIFY(!QFileInfo::exists(myOrder->imagePath()));
            auto* label = w->burnScreen()->findChild<QLabel*>(QStringLiteral("burnLabel"));
            QVERIFY(label);
            QVERIFY2(!label->text().contains(QStringLiteral("written")), qPrintable(label->text()));
        }
        full = false;
        myOrder->burner->buildSucceeds = true;
        w->next();
        passAlbumPage();
        QCOMPARE(w->currentPage(), w->finalCDScreen());
    }

    // The image does not fit: the box names what the next try needs on the desktop's drive
    // (the order's files put together again and the image of them beside) and the room there
    // once this attempt's files are gone, so that freeing the difference is enough.
    void imageBoxNamesWhatTheNextTryNeeds()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        const DesktopTooSmallForTheImage small(*myOrder);
        myOrder->burner->buildSucceeds = false;
        KpTestSupport::boxTexts().clear();
        w->next();
        QCOMPARE(w->currentPage(), w->selectBurnerScreen());
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        const QPair<int, int> figures = imageBoxFigures(KpTestSupport::boxTexts().first());
        // The book's files are 20 MB: put together again they take 20 MB, and their image at
        // least as much again; 3 MB are free beside them, 23 MB once they are removed.
        QVERIFY2(figures.first >= 40 && figures.first <= 45, qPrintable(KpTestSupport::boxTexts().first()));
        QCOMPARE(figures.second, 23);
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
    }

    // The price list no longer holds the product of two lines: one box names both lines and
    // says once what to do; the wizard stays on the burner selection and writes nothing.
    void productNoLongerOfferedStaysOnTheBurnerSelection()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        dropProductFromPriceList(myOrder->cart);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            w->next();
            QCOMPARE(w->currentPage(), w->selectBurnerScreen());
            QVERIFY(w->isVisible());
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ productGoneBox() });
        }
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    // The order document cannot be built (a product plug-in is missing): the reason, not a
    // disc error; the wizard stays on the burner selection and writes nothing; with the
    // plug-in back the next try burns.
    void orderThatCannotBeWrittenStaysOnTheBurnerSelection()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        KpCDOrderCollector::setPluginLoader([](const QString&, int) { return static_cast<KpProductPluginInterface*>(nullptr); });
        KpTestSupport::boxTexts().clear();
        w->next();
        QCOMPARE(w->currentPage(), w->selectBurnerScreen());
        QVERIFY(w->isVisible());
        QCOMPARE(boxTitles().last(), QStringLiteral("The order cannot be written."));
        QVERIFY(!boxTitles().contains(QStringLiteral("Write Error")));
        QVERIFY(KpTestSupport::boxTexts().last().contains(QStringLiteral("the plug-in 'Kpfun' is missing")));
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());
        KpCDOrderCollector::setPluginLoader([this](const QString&, int) { return &myOrder->plugin; });
        w->next();
        passAlbumPage();
        QCOMPARE(w->currentPage(), w->finalCDScreen());
    }

    // A product plug-in that refuses its order files: the attempt's folder, with the order
    // document and its payment data, does not stay on the desktop.
    void refusedOrderFilesLeaveNoFolder()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        myOrder->plugin.refuse = true;
        myOrder->plugin.refusal = QStringLiteral("the book could not be written");
        w->next();
        QCOMPARE(w->currentPage(), w->selectBurnerScreen());
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    void withoutDriveTheClosingTextNamesTheImage()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        myOrder->burner->ready = false;
        toBurnerSelection();
        w->next();
        passAlbumPage();
        QCOMPARE(w->currentPage(), w->finalCDScreen());
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("No CD writer found.")});
        QVERIFY(finalText().startsWith(QStringLiteral("<qt>An ISO-Image was written  ") + myOrder->imagePath()
                                       + QStringLiteral(" Please burn the image on a CD and send the CD via mail. to")));
    }

    // A second CD order writes its image beside the first one, which may not be burnt yet: the
    // first image stays as it is, and the box and the closing text name the second one.
    void secondOrderWritesItsImageBesideTheFirst()
    {
        wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        myOrder->burner->ready = false;
        toBurnerSelection();
        QVERIFY(myWizard->selectBurnerScreen()->findChild<QLabel*>(QStringLiteral("imageExplanation"))->text().startsWith(
            QStringLiteral("<qt>You'll find the file 'pictureorder.iso' on your desktop")));
        myWizard->next();
        passAlbumPage();
        QCOMPARE(myWizard->currentPage(), myWizard->finalCDScreen());
        QFile first(myOrder->imagePath());
        QVERIFY(first.open(QIODevice::Append));
        first.write("not burnt yet");
        first.close();
        const QByteArray firstImage = fileBytes(myOrder->imagePath());

        myWizard.reset();
        KpTestSupport::boxTexts().clear();
        myWizard = std::make_unique<ProbeCDWizard>(myOrder->environment->wizards, myOrder->cart);
        myWizard->show();
        toBurnerSelection();
        // The burner selection names the file this order will be written to.
        auto* explanation = myWizard->selectBurnerScreen()->findChild<QLabel*>(QStringLiteral("imageExplanation"));
        QVERIFY(explanation);
        QVERIFY2(explanation->text().startsWith(QStringLiteral("<qt>You'll find the file 'pictureorder_2.iso' on your desktop")),
                 qPrintable(explanation->text()));
        myWizard->next();
        passAlbumPage();
        QCOMPARE(myWizard->currentPage(), myWizard->finalCDScreen());
        const QString second = KpConfig::cdImageDirectory() + QStringLiteral("/pictureorder_2.iso");
        QVERIFY(QFileInfo(second).size() > 0);
        QCOMPARE(fileBytes(myOrder->imagePath()), firstImage);
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("No CD writer found.")});
        QVERIFY(KpTestSupport::boxTexts().first().contains(second));
        QVERIFY(finalText().startsWith(QStringLiteral("<qt>An ISO-Image was written  ") + second + QLatin1Char(' ')));
    }

    void rejectedWriteOfTheOrderFileStopsTheStep()
    {
        ProbeCDWizard* w = wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        toBurnerSelection();
        // The day's folder cannot be made: a file stands where the CD image folder should be.
        QDir(KpConfig::cdImageDirectory()).removeRecursively();
        KpTestSupport::writeFile(KpConfig::cdImageDirectory(), "not a folder");
        w->next();
        QCOMPARE(w->currentPage(), w->selectBurnerScreen());
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("Write Error")});
        QVERIFY(myOrder->burner->calls.isEmpty());
        QFile::remove(KpConfig::cdImageDirectory());
    }

    void finalScreenTexts()
    {
        wizard();
        QWidget* screen = myWizard->finalCDScreen();
        QFile::remove(KpConfig::instance()->addTextPath(QStringLiteral("cdsend2.txt")));
        KpWizardFactory::setFinalCDScreenText(screen, QString());
        QVERIFY(finalText().startsWith(QStringLiteral(
            "<qt>Thank you for writing this CD. Please send the CD correctly stamped via mail .<p>Please note")));
        QVERIFY(myOrder->environment->wizards->createInsertCDScreen(nullptr, myWizard.get())
                    ->findChild<QLabel*>());
    }

    // At the wizard's own size, in English and German: the overview's headings and columns
    // stand apart, the burn bar says what its number counts, and the burn and closing texts
    // keep a margin to the edge of the page.
    void screensAtTheWizardSize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("bar");
        QTest::newRow("en") << "en" << "Product" << "Amount" << "0% done";
        QTest::newRow("de") << "de" << "Produkt" << "Anzahl" << "0 % erledigt";
    }
    void screensAtTheWizardSize()
    {
        QFETCH(QString, language);
        QFETCH(QString, product);
        QFETCH(QString, amount);
        QFETCH(QString, bar);
        const auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        ProbeCDWizard* w = wizard(QString(), language);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Prints only: no product name is wider than the heading above it.
        QVERIFY(myOrder->cart->removeRows(2, 1));
        QCOMPARE(myOrder->cart->rowCount(), 2);
        toScreen(w->additionalProductsScreen());
        auto* overview = w->currentPage()->findChild<QTextBrowser*>(QStringLiteral("BonSpace"));
        QVERIFY(overview);
        QVERIFY(overview->toPlainText().contains(product));
        const QPair<qreal, qreal> first = textSpan(overview->document(), product);
        const QPair<qreal, qreal> second = textSpan(overview->document(), amount);
        QVERIFY2(first.second > 0 && second.second > 0, qPrintable(overview->toHtml()));
        const qreal room = overview->fontMetrics().horizontalAdvance(QLatin1Char('M'));
        QVERIFY2(second.first - first.second >= room,
                 qPrintable(QStringLiteral("%1 ends at %2, %3 starts at %4").arg(product).arg(first.second)
                                .arg(amount).arg(second.first)));

        auto* progress = w->burnScreen()->findChild<QProgressBar*>(QStringLiteral("burnProgress"));
        progress->setRange(0, 100);
        progress->setValue(0);
        QCOMPARE(progress->text(), bar);

        const QSize page = w->currentPage()->size();
        QVERIFY(laidOut(w->burnScreen(), page, QStringLiteral("burnLabel")).left() >= 50);
        const QRect text = laidOut(w->finalCDScreen(), page, QStringLiteral("finalCDTextLabel"));
        QVERIFY2(text.left() >= 50 && text.right() <= page.width() - 50,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(text.left()).arg(text.right()).arg(page.width())));
    }

    void speedChoice()
    {
        wizard();
        KpBurnerSpeedComboBox none(nullptr, "speed");
        QCOMPARE(none.count(), 1);
        QVERIFY(!none.isEnabled());
        QCOMPARE(none.currentText(), QStringLiteral("No cd writer selected"));
        myOrder->burner->maxSpeed = 16;
        none.readSpeed(QStringLiteral("fake"));
        QStringList entries;
        for (int i = 0; i < none.count(); ++i)
            entries << none.itemText(i);
        QCOMPARE(entries, QStringList({"1times", "2times", "4times", "8times", "12times", "16times"}));
        QCOMPARE(none.currentText(), QStringLiteral("12times"));
        QCOMPARE(myOrder->burner->speed, 12);
        none.setSpeed(QStringLiteral("4times"));
        QCOMPARE(myOrder->burner->speed, 4);
        myOrder->burner->maxSpeed = 0;
        none.readSpeed(QStringLiteral("fake"));
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("Speedcheck failed.")});
    }

    // Bank data typed for one CD order with "Save data" unticked are not offered to the next
    // order of the run; ticked, the next order's bank screen shows them again.
    void bankDataOfferedOnlyWhenKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("Save data unticked") << false;
        QTest::newRow("Save data ticked") << true;
    }
    void bankDataOfferedOnlyWhenKept()
    {
        QFETCH(bool, keep);
        wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        const QStringList names{ QStringLiteral("accountownerEdit"), QStringLiteral("accountEdit"),
                                 QStringLiteral("bankleitzahlEdit"), QStringLiteral("banknameEdit") };
        const QStringList typed{ QStringLiteral("Erika Mustermann"), QStringLiteral("7654321"),
                                 QStringLiteral("20050550"), QStringLiteral("Hafenbank") };
        toScreen(myWizard->bankAccountScreen());
        QWidget* bank = myWizard->bankAccountScreen();
        for (int i = 0; i < names.size(); ++i)
            bank->findChild<QLineEdit*>(names.at(i))->setText(typed.at(i));
        bank->findChild<QCheckBox*>(QStringLiteral("saveBankAccountData"))->setChecked(keep);
        toBurnerSelection();
        myWizard->next();
        passAlbumPage();
        QCOMPARE(myWizard->currentPage(), myWizard->finalCDScreen());
        myWizard->accept();

        myWizard = std::make_unique<ProbeCDWizard>(myOrder->environment->wizards, myOrder->cart);
        myWizard->show();
        toScreen(myWizard->bankAccountScreen());
        bank = myWizard->bankAccountScreen();
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(bank->findChild<QLineEdit*>(names.at(i))->text(), keep ? typed.at(i) : QString());
        myWizard->reject();
    }

    // Bank data typed, then Back to the choice of payment and Next again (the bank screen is
    // filled from the customer record each time the choice is passed): the screen shows what
    // was typed.  Typed and never passed, they are not offered to the next order.
    void typedBankDataStayOverBackAndNext()
    {
        KpCustomer(QMap<QString, QString>()).save(2); // no bank data stored on this computer
        wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"));
        const QStringList names{ QStringLiteral("accountownerEdit"), QStringLiteral("accountEdit"),
                                 QStringLiteral("bankleitzahlEdit"), QStringLiteral("banknameEdit") };
        const QStringList typed{ QStringLiteral("Otto Zurueck"), QStringLiteral("1122334"),
                                 QStringLiteral("30060601"), QStringLiteral("Rheinbank") };
        toScreen(myWizard->bankAccountScreen());
        QWidget* bank = myWizard->bankAccountScreen();
        for (int i = 0; i < names.size(); ++i)
            QTest::keyClicks(bank->findChild<QLineEdit*>(names.at(i)), typed.at(i));
        myWizard->back();
        QCOMPARE(myWizard->currentPage(), myWizard->receiveSelectionScreen());
        myWizard->next();
        QCOMPARE(myWizard->currentPage(), bank);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(bank->findChild<QLineEdit*>(names.at(i))->text(), typed.at(i));
        QVERIFY(myWizard->nextButton()->isEnabled());
        myWizard->back();
        myWizard->reject();

        myWizard = std::make_unique<ProbeCDWizard>(myOrder->environment->wizards, myOrder->cart);
        myWizard->show();
        toScreen(myWizard->bankAccountScreen());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(myWizard->bankAccountScreen()->findChild<QLineEdit*>(names.at(i))->text(), QString());
        myWizard->reject();
    }

    // An invoice address typed for one CD order with "Save invoice address" unticked is not
    // offered to the next order of the run: its address screen shows what is stored on this
    // computer (nothing here), with the box unticked, so its Next stores nothing.  Ticked, the
    // address is stored and the next order shows it with the box ticked (a stored last name
    // ticks it).
    void invoiceAddressOfferedOnlyWhenKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("Save invoice address unticked") << false;
        QTest::newRow("Save invoice address ticked") << true;
    }
    void invoiceAddressOfferedOnlyWhenKept()
    {
        QFETCH(bool, keep);
        wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>") + addressElements());
        const QStringList names{ QStringLiteral("firstnameEdit"), QStringLiteral("lastnameEdit"), QStringLiteral("cityEdit") };
        const QStringList typed{ QStringLiteral("Erika"), QStringLiteral("Mustermann"), QStringLiteral("Köln") };
        QWidget* address = myWizard->addressScreen();
        QCOMPARE(myWizard->currentPage(), address);
        for (int i = 0; i < names.size(); ++i)
            address->findChild<QLineEdit*>(names.at(i))->setText(typed.at(i));
        address->findChild<QCheckBox*>(QStringLiteral("saveData"))->setChecked(keep);
        toBurnerSelection();
        myWizard->next();
        passAlbumPage();
        QCOMPARE(myWizard->currentPage(), myWizard->finalCDScreen());
        myWizard->accept();
        QCOMPARE(storedLastName(), keep ? QStringLiteral("Mustermann") : QString());

        for (int order = 0; order < 2; ++order) {
            myWizard = std::make_unique<ProbeCDWizard>(myOrder->environment->wizards, myOrder->cart);
            myWizard->show();
            address = myWizard->addressScreen();
            QCOMPARE(myWizard->currentPage(), address);
            for (int i = 0; i < names.size(); ++i)
                QCOMPARE(address->findChild<QLineEdit*>(names.at(i))->text(), keep ? typed.at(i) : QString());
            QCOMPARE(address->findChild<QCheckBox*>(QStringLiteral("saveData"))->isChecked(), keep);
            // Next as it stands: nothing the customer did not keep is stored.
            address->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->setText(QStringLiteral("Mustermann"));
            myWizard->next();
            QCOMPARE(myWizard->currentPage(), myWizard->receiveSelectionScreen());
            myWizard->reject();
            QCOMPARE(storedLastName(), keep ? QStringLiteral("Mustermann") : QString());
        }
    }

    // The choice of a different delivery address is offered only where a CD payment allows
    // one.  The lab refuses direct debit with a different delivery address and the classic CD
    // screen never offers prepayment: with those payments alone the box is unticked, disabled
    // and says why, and the next page offers direct debit.  With invoice beside them the box
    // is offered, and ticked it leads to a choice of invoice alone.
    void differentDeliveryAddressOnlyWithAPaymentForIt_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<bool>("offered");
        QTest::newRow("direct debit") << QStringList{ QStringLiteral("DEBIT") } << false;
        QTest::newRow("direct debit and prepayment (the demo lab's)")
            << QStringList{ QStringLiteral("DEBIT"), QStringLiteral("CASHINADVANCE") } << false;
        QTest::newRow("direct debit and invoice") << QStringList{ QStringLiteral("DEBIT"), QStringLiteral("INVOICE") }
                                                  << true;
    }
    void differentDeliveryAddressOnlyWithAPaymentForIt()
    {
        QFETCH(QStringList, payments);
        QFETCH(bool, offered);
        wizard(QStringLiteral("<must_confirm_agb>false</must_confirm_agb>"
                              "<forbidden_payment_methods_for_different_delivery_address>DEBIT"
                              "</forbidden_payment_methods_for_different_delivery_address>")
               + addressElements());
        KpDeliveryMethods::deliveries.clear();
        KpDeliveryMethod method;
        method.type = QStringLiteral("CD");
        for (const QString& code : payments)
            method.payments.append(KpPaymentMethod(code, 0, 0));
        KpDeliveryMethods::deliveries.append(method);
        QWidget* address = myWizard->addressScreen();
        auto* different = address->findChild<QCheckBox*>(QStringLiteral("differentdeliveryaddress"));
        QVERIFY(different);
        // Ticked on an earlier visit of the page.
        different->setChecked(true);
        myWizard->showPage(address);
        QCOMPARE(different->isEnabled(), offered);
        QCOMPARE(different->isChecked(), offered);
        QCOMPARE(KpOrder::instance()->differentDeliveryAddress(), offered);
        QCOMPARE(different->toolTip(),
                 offered ? QString()
                         : QStringLiteral("No payment method of this order allows a delivery address different from the "
                                          "invoice address."));
        QWidget* delivery = address->findChild<QWidget*>(QStringLiteral("deliveryaddressgroup"));
        QCOMPARE(delivery->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->isEnabled(), offered);
        if (offered) {
            delivery->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->setText(QStringLiteral("Lieferer"));
            delivery->findChild<QLineEdit*>(QStringLiteral("cityEdit"))->setText(QStringLiteral("Hamburg"));
        }
        myWizard->checkIntegrity();
        QVERIFY(myWizard->nextButton()->isEnabled());
        myWizard->next();
        QWidget* choice = myWizard->receiveSelectionScreen();
        QCOMPARE(myWizard->currentPage(), choice);
        QStringList buttons;
        for (QRadioButton* button : choice->findChildren<QRadioButton*>())
            buttons << button->objectName();
        QCOMPARE(buttons, QStringList{ offered ? QStringLiteral("MAIL/INVOICE") : QStringLiteral("MAIL/DEBIT") });
        QVERIFY(myWizard->nextButton()->isEnabled());
        QCOMPARE(KpOrder::instance()->deliveryAddress()->get(QStringLiteral("lastname")),
                 offered ? QStringLiteral("Lieferer") : QStringLiteral("Maier"));
        myWizard->reject();
    }
};

QTEST_MAIN(TestCDClassic)
#include "tst_cdclassic.moc"
