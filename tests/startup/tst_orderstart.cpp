// Starting an order: an empty cart, a cart with lines of products the price list no longer
// offers and a cart with products in which the product editor found errors (pages of a book
// lost) are refused with a message, whichever way the order is started (the order button, the
// "orderinternet" and "ordercd" commands); an orderable cart goes on to the checks.

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpOrderCheck.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <functional>

namespace {

QStringList& boxes()
{
    static QStringList texts;
    return texts;
}

// Every box is recorded as "text|informative text" and answered with the button of that text,
// else with Ok.
void answerBoxes(const QString& buttonText = QString())
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([buttonText](KpPLUGIN::KpMessageBox* box) {
        boxes() << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (!buttonText.isEmpty() && button->text() == buttonText)
                return button;
        }
        return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
    });
}

QString fixtureText(const QString& name)
{
    QFile file(QStringLiteral(KP_FIXTURE_DIR "/cart/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

void writeCatalogue(const QString& xml)
{
    QFile file(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the catalogue");
    file.write(xml.toUtf8());
}

class TestCart : public KpOrder
{
public:
    TestCart() = default;
};

// Stops at the first check after the cart was accepted, and records it.
class OrderController : public KpLumoraController
{
public:
    QStringList reached;
    bool terminateModes() override { return true; }
    void changeToMainWindow() override {}
    bool continueWithNotEnoughSpace() override
    {
        reached << QStringLiteral("net checks");
        return false;
    }
    bool continueWithBadQualityImages() override
    {
        reached << QStringLiteral("CD checks");
        return false;
    }
};

// The controller with its own checks.
class CheckingController : public KpLumoraController
{
};

// Records where the resume question leads instead of opening the wizards.
class ResumeController : public KpLumoraController
{
public:
    QStringList reached;
    void startWizardResume() override { reached << QStringLiteral("resume"); }
    bool giveUpInterruptedOrder() override
    {
        reached << QStringLiteral("give up");
        KpConfig::instance()->clearSessionID(false);
        return true;
    }
    bool continueWithNotEnoughSpace() override
    {
        reached << QStringLiteral("net checks");
        return false;
    }
};

// Calls back with every object shown while it lives (the application's Show events).
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(std::function<void(QObject*)> onShow) : onShow(std::move(onShow))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            onShow(object);
        return false;
    }

private:
    std::function<void(QObject*)> onShow;
};

} // namespace

class TestOrderStart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    KpOrder* freshCart()
    {
        if (dynamic_cast<TestCart*>(KpOrder::instance()))
            KpOrder::setOrder(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KpOrder* cart = new TestCart();
        KpOrder::setOrder(cart);
        return cart;
    }

    KpOrderItem* addLine(KpOrder* cart, const QString& productID, QSize size = QSize(300, 200))
    {
        static int counter = 0;
        const QString path = dir.filePath(QStringLiteral("line%1.jpg").arg(++counter));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        if (!image.save(path, "JPEG"))
            return nullptr;
        KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
        if (!product)
            return nullptr;
        const QFileInfo info(path);
        KpOrderItem* item = cart->addImage(true, KpImage::newImage(info.absolutePath(), info.fileName()),
                                           product->name(), KpCropRect(), product->defaultAspectRatio(),
                                           1, false, -1);
        if (item)
            item->setProductID(productID);
        return item;
    }

    // Starts the order the named way: "button", "orderinternet" or "ordercd".
    static void start(OrderController& controller, const QString& way)
    {
        if (way == QLatin1String("button"))
            controller.startWizard();
        else
            controller.genericFunction(way);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        KpTR::setSourceLanguage(QStringLiteral("en"));
        const QString config = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(QFile::copy(QStringLiteral(KP_FIXTURE_DIR "/cart/config.xml"), config));
        KpApplicationConfig::setInstance(new KpApplicationConfig(config));
        KpConfig::instance()->setProductLine(QString());
        writeCatalogue(fixtureText(QStringLiteral("productlist.xml")));
        KpProductList::resetInstance();
        QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("102")));
    }

    void init()
    {
        boxes().clear();
        answerBoxes();
        KpConfig::instance()->clearSessionID(false);
    }

    void cleanup()
    {
        writeCatalogue(fixtureText(QStringLiteral("productlist.xml")));
        QVERIFY(KpProductList::productList()->reloadProducts());
    }

    void refusedCarts_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("vanishedLine");
        QTest::addColumn<QString>("message");
        for (const char* way : {"button", "orderinternet", "ordercd"}) {
            QTest::addRow("%s, empty cart", way)
                << way << false << QStringLiteral("Your shopping cart is empty.");
            QTest::addRow("%s, product no longer offered", way)
                << way << true << QStringLiteral("Some products in your shopping cart are no longer offered.");
        }
    }

    void refusedCarts()
    {
        QFETCH(QString, way);
        QFETCH(bool, vanishedLine);
        QFETCH(QString, message);
        KpOrder* cart = freshCart();
        if (vanishedLine) {
            QVERIFY(addLine(cart, QStringLiteral("101")));
            QVERIFY(addLine(cart, QStringLiteral("102")));
            QString xml = fixtureText(QStringLiteral("productlist.xml"));
            xml.replace(QStringLiteral("<productID>102</productID>"), QStringLiteral("<productID>999999</productID>"));
            writeCatalogue(xml);
            QVERIFY(KpProductList::productList()->reloadProducts());
            QVERIFY(!cart->orderItems().at(1)->isKnownProduct());
        }
        OrderController controller;
        start(controller, way);
        QCOMPARE(controller.reached, QStringList());
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith(message + QLatin1Char('|')), qPrintable(boxes().first()));
        if (vanishedLine)
            QVERIFY2(boxes().first().contains(QStringLiteral("10x15")), qPrintable(boxes().first()));
    }

    // A product whose container holds errors of the product editor ("warnings_serious.txt",
    // written when a book lost pages of its layout) stops every road before the wizard, with
    // a box that names each such line with its errors; one or several, in English and German.
    void damagedProductStopsTheOrder_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("damaged");   // lines with errors, beside one sound product
        QTest::addColumn<QString>("box");   // text|informative text of the one box
        const QString lost = QStringLiteral(
            "Pages of its layout were lost: the product has 1 page, but it must have 24 pages.");
        const QString verloren = QStringLiteral(
            "Seiten seiner Gestaltung sind verloren gegangen: Das Produkt hat 1 Seite, es muss "
            "aber 24 Seiten haben.");
        const QString one = QStringLiteral(
            "A product in your shopping cart cannot be ordered.|<qt>Line 3: &quot;Photo book (Holidays 1)&quot;: %1"
            "<br><br>The order was not started. Please remove the product from the shopping cart "
            "and make it again, or send an error report.</qt>").arg(lost);
        const QString two = QStringLiteral(
            "2 products in your shopping cart cannot be ordered.|<qt>Line 3: &quot;Photo book (Holidays 1)&quot;: %1"
            "<br>Line 4: &quot;Photo book (Holidays 2)&quot;: %1<br><br>The order was not started. Please "
            "remove these products from the shopping cart and make them again, or send an error "
            "report.</qt>").arg(lost);
        const QString eins = QStringLiteral(
            "Ein Produkt in Ihrem Warenkorb kann nicht bestellt werden.|<qt>Position 3: &quot;Photo book (Holidays 1)"
            "&quot;: %1<br><br>Die Bestellung wurde nicht begonnen. Bitte entfernen Sie das Produkt "
            "aus dem Warenkorb und gestalten Sie es neu, oder schicken Sie einen Fehlerbericht."
            "</qt>").arg(verloren);
        const QString zwei = QStringLiteral(
            "2 Produkte in Ihrem Warenkorb können nicht bestellt werden.|<qt>Position 3: &quot;Photo book (Holidays 1)"
            "&quot;: %1<br>Position 4: &quot;Photo book (Holidays 2)&quot;: %1<br><br>Die Bestellung wurde nicht "
            "begonnen. Bitte entfernen Sie diese Produkte aus dem Warenkorb und gestalten Sie sie "
            "neu, oder schicken Sie einen Fehlerbericht.</qt>").arg(verloren);
        for (const char* way : {"button", "orderinternet", "ordercd"}) {
            QTest::addRow("%s, one damaged book", way) << way << "en" << 1 << one;
            QTest::addRow("%s, two damaged books", way) << way << "en" << 2 << two;
        }
        QTest::newRow("button, one damaged book, German") << "button" << "de" << 1 << eins;
        QTest::newRow("ordercd, two damaged books, German") << "ordercd" << "de" << 2 << zwei;
    }

    void damagedProductStopsTheOrder()
    {
        QFETCH(QString, way);
        QFETCH(QString, language);
        QFETCH(int, damaged);
        QFETCH(QString, box);
        const QString lost = language == QLatin1String("de")
            ? QStringLiteral("Seiten seiner Gestaltung sind verloren gegangen: Das Produkt hat 1 "
                             "Seite, es muss aber 24 Seiten haben.\n")
            : QStringLiteral("Pages of its layout were lost: the product has 1 page, but it must "
                             "have 24 pages.\n");
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("101")));
        QList<KpCPRContainer> containers;
        // A line of a product edited in the product editor: a container, no picture; the
        // first one's errors file is empty (a sound product), the others hold the error.
        for (int i = 0; i <= damaged; ++i) {
            QVERIFY(KpTestSupport::addBookLine(cart, containers));
            const QString folder = containers.last().path();
            // A finished product: no "incomplete" mark of a fresh container.
            QFile::remove(folder + QStringLiteral("/warnings.txt"));
            QFile errors(folder + QStringLiteral("/warnings_serious.txt"));
            QVERIFY(errors.open(QIODevice::WriteOnly));
            if (i > 0)
                errors.write(lost.toUtf8());
            errors.close();
            QFile title(folder + QStringLiteral("/title.xml"));
            QVERIFY(title.open(QIODevice::WriteOnly));
            title.write(QStringLiteral("<info>\n <title>Holidays %1</title>\n</info>\n").arg(i).toUtf8());
        }
        KpTR::setSourceLanguage(language);
        auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
        if (damaged == 2)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
        OrderController controller;
        start(controller, way);
        QCOMPARE(controller.reached, QStringList());
        QCOMPARE(boxes(), QStringList{box});
        // The cart marks the damaged lines, and only them.
        for (int row = 1; row < cart->orderItems().size(); ++row)
            QCOMPARE(cart->orderItems().at(row)->hasWarnings(), row >= 2);

        // Without the errors the same cart goes on to the checks, its marks gone.
        for (const KpCPRContainer& container : std::as_const(containers))
            QVERIFY(QFile::resize(container.path() + QStringLiteral("/warnings_serious.txt"), 0));
        boxes().clear();
        start(controller, way);
        QCOMPARE(controller.reached.size(), 1);
        QCOMPARE(boxes(), QStringList());
        for (int row = 1; row < cart->orderItems().size(); ++row)
            QVERIFY(!cart->orderItems().at(row)->hasWarnings());
        for (KpCPRContainer& container : containers)
            container.remove();
    }

    void orderableCartGoesOn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("check");
        QTest::newRow("button") << "button" << "net checks";
        QTest::newRow("orderinternet") << "orderinternet" << "net checks";
        QTest::newRow("ordercd") << "ordercd" << "CD checks";
    }

    void orderableCartGoesOn()
    {
        QFETCH(QString, way);
        QFETCH(QString, check);
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("101")));
        OrderController controller;
        start(controller, way);
        QCOMPARE(controller.reached, QStringList{check});
        QCOMPARE(boxes(), QStringList());
    }

    // The program's own copies of the cart's pictures are taken out of its store while it runs
    // (a cleaned or damaged store). Before any wizard, a copy whose original is still the file
    // it was made of is made again from it, and the order goes on; the lines whose originals are
    // gone as well, or changed since, are named all at once in one box that says what to do,
    // their originals' places under its details, and no wizard starts; nothing is made again
    // from a changed original.
    void missingStoreCopies_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("originals"); // of the three lines: kept, gone, changed
        for (const char* way : {"button", "orderinternet", "ordercd"}) {
            QTest::addRow("%s, originals kept", way) << way << QStringList{"kept", "kept", "kept"};
            QTest::addRow("%s, two originals gone", way) << way << QStringList{"gone", "kept", "gone"};
            QTest::addRow("%s, an original changed", way) << way << QStringList{"kept", "changed", "kept"};
        }
    }

    void missingStoreCopies()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, originals);
        KpOrder* cart = freshCart();
        QList<KpOrderItem*> lines;
        QStringList storeFiles;
        QList<QByteArray> bytes;
        QStringList sources;
        for (int i = 0; i < originals.size(); ++i) {
            KpOrderItem* line = addLine(cart, QStringLiteral("101"), QSize(300 + 10 * i, 200));
            QVERIFY(line && line->image());
            lines << line;
            storeFiles << line->image()->getFullpath();
            sources << line->image()->getOriginalFileSystemFullpath();
            QVERIFY2(storeFiles.last() != sources.last(), qPrintable(storeFiles.last()));
            bytes << KpTestSupport::readFile(storeFiles.last());
            QVERIFY(!bytes.last().isEmpty());
        }
        QStringList named;
        QStringList details;
        for (int i = 0; i < originals.size(); ++i) {
            QVERIFY(QFile::remove(storeFiles.at(i)));
            if (originals.at(i) == QLatin1String("gone")) {
                QVERIFY(QFile::remove(sources.at(i)));
            } else if (originals.at(i) == QLatin1String("changed")) {
                QImage other(QSize(640, 480), QImage::Format_RGB32);
                other.fill(Qt::red);
                QVERIFY(other.save(sources.at(i), "JPEG"));
            }
            if (originals.at(i) != QLatin1String("kept")) {
                QCOMPARE(lines.at(i)->product(), QStringLiteral("9x13"));
                named << QStringLiteral("Line %1: &quot;9x13 (%2)&quot;: The program's copy of its picture is "
                                        "missing and cannot be made again, because its original file is "
                                        "missing or was changed.")
                             .arg(i + 1)
                             .arg(lines.at(i)->image()->getImageTitle());
                details << sources.at(i);
            }
        }
        QStringList shownDetails;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&shownDetails](KpPLUGIN::KpMessageBox* box) {
            boxes() << box->text() + QLatin1Char('|') + box->informativeText();
            shownDetails << box->detailedText();
            return box->button(QMessageBox::Ok);
        });
        const QString check = way == QLatin1String("ordercd") ? QStringLiteral("CD checks")
                                                              : QStringLiteral("net checks");
        // Twice: the second attempt finds what the first did.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            boxes().clear();
            shownDetails.clear();
            for (int i = 0; i < named.size(); ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing")));
            OrderController controller;
            start(controller, way);
            if (named.isEmpty()) {
                QCOMPARE(controller.reached, QStringList{check});
                QCOMPARE(boxes(), QStringList());
            } else {
                QCOMPARE(controller.reached, QStringList());
                const QString title = named.size() == 1
                    ? QStringLiteral("A product in your shopping cart cannot be ordered.")
                    : QStringLiteral("%1 products in your shopping cart cannot be ordered.").arg(named.size());
                QCOMPARE(boxes(), QStringList{title + QStringLiteral("|<qt>") + named.join(QStringLiteral("<br>"))
                                              + QStringLiteral("<br><br>The order was not started. Please put the "
                                                               "missing picture files back where they were (their "
                                                               "places are shown under the details); then the "
                                                               "pictures are there again.</qt>")});
                QCOMPARE(shownDetails, QStringList{details.join(QLatin1Char('\n'))});
            }
        }
        // The copies of kept originals are there again, as they were; none of a changed one.
        for (int i = 0; i < originals.size(); ++i) {
            if (originals.at(i) == QLatin1String("kept"))
                QCOMPARE(KpTestSupport::readFile(storeFiles.at(i)), bytes.at(i));
            else
                QVERIFY(!QFileInfo::exists(storeFiles.at(i)));
        }
    }

    // The program's own copy of a cart picture is still there but damaged (cut to 0 bytes or to
    // half, another picture of the same size, a folder in its place). Before any wizard, online
    // or on CD, a copy is good only when it is what was recorded of it: one whose original is
    // still the file it was made of is made again from it, byte for byte, and the order goes on;
    // one whose original is gone or changed is named with its line in the box that names the
    // lines that cannot be ordered, with the original's place under the details, and no wizard
    // starts. Twice: the second attempt finds what the first did.
    void damagedStoreCopies_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("original");
        for (const char* way : {"button", "ordercd"}) {
            for (const QString& damage : KpTestSupport::fileDamages()) {
                for (const char* original : {"kept", "gone", "changed"})
                    QTest::addRow("%s, %s, original %s", way, qPrintable(damage), original)
                        << way << damage << original;
            }
        }
        QTest::addRow("orderinternet, same size, original kept") << "orderinternet" << "same size" << "kept";
        QTest::addRow("orderinternet, half, original changed") << "orderinternet" << "half" << "changed";
        // Nothing can be written where a folder holding a file stands: the copy is not made
        // again although its original is the same, and the folder is kept.
        QTest::addRow("button, filled folder, original kept") << "button" << "filled folder" << "kept";
        QTest::addRow("ordercd, filled folder, original gone") << "ordercd" << "filled folder" << "gone";
    }

    void damagedStoreCopies()
    {
        QFETCH(QString, way);
        QFETCH(QString, damage);
        QFETCH(QString, original);
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("101"), QSize(320, 200)));
        KpOrderItem* line = addLine(cart, QStringLiteral("101"), QSize(300, 240));
        QVERIFY(line && line->image());
        const QString storeFile = line->image()->getFullpath();
        const QString source = line->image()->getOriginalFileSystemFullpath();
        QVERIFY(storeFile != source);
        const QByteArray bytes = KpTestSupport::readFile(storeFile);
        QVERIFY(!bytes.isEmpty());
        const QByteArray originalBytes = KpTestSupport::readFile(source);
        QVERIFY(KpTestSupport::damageFile(storeFile, damage));
        QVERIFY(KpTestSupport::changeOriginal(source, original));
        const bool kept = original == QLatin1String("kept");
        const bool blocked = damage == QLatin1String("filled folder");
        // The box for a copy whose original is gone or changed: put the original back.
        const QString lostOriginal = QStringLiteral(
            "A product in your shopping cart cannot be ordered.|<qt>Line 2: &quot;9x13 (%1)&quot;: "
            "The program's copy of its picture is damaged and cannot be made again, because its "
            "original file is missing or was changed.<br><br>The order was not started. Please "
            "put the missing picture files back where they were (their places are shown under "
            "the details); then the pictures are there again.</qt>").arg(line->image()->getImageTitle());
        // The box for a copy that could not be written from its original, which is the same.
        const QString notWritten = QStringLiteral(
            "A product in your shopping cart cannot be ordered.|<qt>Line 2: &quot;9x13 (%1)&quot;: "
            "The program's copy of its picture is damaged, and it could not be made again from its "
            "original file &quot;%2&quot;: the copy could not be written into the folder &quot;%3&quot; "
            "(the drive may be full, or something stands in its place).<br><br>The order was not "
            "started. Please free space on the drive, or remove what stands in the place of the "
            "picture's copy (shown under the details), and order again; the copy is then made again "
            "from its original file.</qt>")
            .arg(line->image()->getImageTitle(), source, QFileInfo(storeFile).absolutePath());
        QStringList shownDetails;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&shownDetails](KpPLUGIN::KpMessageBox* box) {
            boxes() << box->text() + QLatin1Char('|') + box->informativeText();
            shownDetails << box->detailedText();
            return box->button(QMessageBox::Ok);
        });
        const QString check = way == QLatin1String("ordercd") ? QStringLiteral("CD checks")
                                                              : QStringLiteral("net checks");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            boxes().clear();
            shownDetails.clear();
            if (!kept || blocked)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing or damaged")));
            OrderController controller;
            start(controller, way);
            if (blocked) {
                QCOMPARE(controller.reached, QStringList());
                QCOMPARE(boxes(), QStringList{kept ? notWritten : lostOriginal});
                QCOMPARE(shownDetails, QStringList{kept ? storeFile : source});
                QCOMPARE(KpTestSupport::readFile(storeFile + QStringLiteral("/f")), QByteArray("x\n"));
            } else if (kept) {
                QCOMPARE(controller.reached, QStringList{check});
                QCOMPARE(boxes(), QStringList());
                QCOMPARE(KpTestSupport::readFile(storeFile), bytes);
            } else {
                QCOMPARE(controller.reached, QStringList());
                QCOMPARE(boxes(), QStringList{lostOriginal});
                QCOMPARE(shownDetails, QStringList{source});
                QVERIFY(KpTestSupport::readFile(storeFile) != bytes);
            }
        }
        if (kept && !blocked)
            return;
        // As the box says: the original file put back where it was, the next order of the same
        // run finds the picture again; its copy is made again from it and the order goes on.
        // Where a folder stands in the copy's place the box now says so, until it is removed.
        if (!kept)
            QVERIFY(KpTestSupport::writeFile(source, originalBytes));
        if (blocked) {
            boxes().clear();
            shownDetails.clear();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing or damaged")));
            OrderController controller;
            start(controller, way);
            QCOMPARE(controller.reached, QStringList());
            QCOMPARE(boxes(), QStringList{notWritten});
            QCOMPARE(shownDetails, QStringList{storeFile});
            QVERIFY(QDir(storeFile).removeRecursively());
        }
        boxes().clear();
        OrderController controller;
        start(controller, way);
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(controller.reached, QStringList{check});
        QCOMPARE(KpTestSupport::readFile(storeFile), bytes);
    }

    // The copies of the cart's pictures are checked before the order (their fingerprints, read
    // whole the first time in a run) within the order check's own progress: "Checking the
    // order ..." with Cancel, holding every window (shown here at once; at the window once the
    // check takes longer than a moment). Cancel or Escape stops the check: no wizard and no box
    // follow, and every line stays in the cart; the next order of the run checks again and goes
    // on to the wizard's checks. Left to end, the order goes on at once.
    void storeCopyCheckShowsTheOrderCheck_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");   // on the progress; none: the check is left to end
        for (const char* way : {"button", "orderinternet", "ordercd"})
            QTest::addRow("Cancel, %s", way) << way << "Cancel";
        QTest::newRow("Escape, button") << "button" << "Escape";
        QTest::newRow("left to end, button") << "button" << QString();
    }

    void storeCopyCheckShowsTheOrderCheck()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        const int quiet = KpOrderCheck::setQuietTime(0);
        auto quietAgain = qScopeGuard([quiet] { KpOrderCheck::setQuietTime(quiet); });
        KpOrder* cart = freshCart();
        for (int i = 0; i < 4; ++i)
            QVERIFY(addLine(cart, QStringLiteral("101"), QSize(1200, 800)));
        const QList<KpOrderItem*> lines = cart->orderItems();
        QStringList copies;
        for (const KpOrderItem* line : lines)
            copies << line->image()->getFullpath();

        // What the progress shows when it appears, and the customer's answer to it.
        QStringList shown;
        QString reply = answer;
        const ShowWatcher watcher([&shown, &reply](QObject* object) {
            auto* progress = qobject_cast<QProgressDialog*>(object);
            if (!progress || progress->objectName() != QLatin1String("orderCheckProgress"))
                return;
            auto* button = progress->findChild<QPushButton*>();
            shown << progress->labelText() + QLatin1Char('|')
                         + (progress->windowModality() == Qt::ApplicationModal ? QStringLiteral("holds every window")
                                                                               : QStringLiteral("modeless"))
                         + QLatin1Char('|') + (button ? button->text() : QString());
            if (reply == QLatin1String("Cancel") && button)
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            else if (reply == QLatin1String("Escape"))
                QTimer::singleShot(0, progress, [progress] { QTest::keyClick(progress, Qt::Key_Escape); });
        });
        const QString check = way == QLatin1String("ordercd") ? QStringLiteral("CD checks")
                                                              : QStringLiteral("net checks");
        const QString progress = QStringLiteral("Checking the order ...|holds every window|Cancel");
        {
            OrderController controller;
            start(controller, way);
            // On its way to the wizard the start checks the cart once more: at the window that
            // check, of copies checked a moment ago, takes no time and shows nothing.
            shown.removeDuplicates();
            QCOMPARE(shown, QStringList{progress});
            QCOMPARE(boxes(), QStringList());
            QCOMPARE(controller.reached, answer.isEmpty() ? QStringList{check} : QStringList());
            QCOMPARE(cart->orderItems(), lines);
            for (int i = 0; i < lines.size(); ++i)
                QCOMPARE(lines.at(i)->image()->getFullpath(), copies.at(i));
        }
        // The next order of the run, left to end: on to the wizard's checks.
        shown.clear();
        reply.clear();
        OrderController controller;
        start(controller, way);
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(controller.reached, QStringList{check});
        QCOMPARE(cart->orderItems(), lines);
        for (const QString& copy : std::as_const(copies))
            QVERIFY(QFileInfo(copy).size() > 0);
    }

    // The large-order check: a limit of 0 is off, and only a total strictly above a limit asks.
    void bigOrderCheck_data()
    {
        QTest::addColumn<int>("printLimit");
        QTest::addColumn<int>("priceLimit");   // cents
        QTest::addColumn<int>("prints");
        QTest::addColumn<int>("unitPrice");    // cents
        QTest::addColumn<bool>("asked");
        QTest::newRow("both limits 0: off") << 0 << 0 << 5000 << 10001 << false;
        QTest::newRow("price at the limit") << 0 << 10000 << 1 << 10000 << false;
        QTest::newRow("price one cent above") << 0 << 10000 << 1 << 10001 << true;
        QTest::newRow("prints at the limit") << 3 << 0 << 3 << 10 << false;
        QTest::newRow("prints one above") << 3 << 0 << 4 << 10 << true;
    }

    void bigOrderCheck()
    {
        QFETCH(int, printLimit);
        QFETCH(int, priceLimit);
        QFETCH(int, prints);
        QFETCH(int, unitPrice);
        QFETCH(bool, asked);
        KpTestSupport::useApplicationConfig(KpTestSupport::withElements(
            fixtureText(QStringLiteral("config.xml")),
            QStringLiteral("<warninglimittotalprints>%1</warninglimittotalprints>"
                           "<warninglimittotalprice>%2</warninglimittotalprice>")
                .arg(printLimit)
                .arg(priceLimit)));
        QString xml = fixtureText(QStringLiteral("productlist.xml"));
        xml.replace(QStringLiteral("<amount>30</amount><genuineAmount>25</genuineAmount>"),
                    QStringLiteral("<amount>%1</amount><genuineAmount>%1</genuineAmount>").arg(unitPrice));
        writeCatalogue(xml);
        QVERIFY(KpProductList::productList()->reloadProducts());
        KpOrder* cart = freshCart();
        KpOrderItem* line = addLine(cart, QStringLiteral("101"));
        QVERIFY(line);
        line->setAmount(prints);
        QCOMPARE(cart->totalPrints(), prints);
        QCOMPARE(cart->totalPrice(false), prints * unitPrice);

        CheckingController controller;
        for (const char* answer : { "Continue", "Cancel" }) {
            boxes().clear();
            answerBoxes(QString::fromLatin1(answer));
            QCOMPARE(controller.continueWithBigOrder(), !asked || answer == QByteArray("Continue"));
            QCOMPARE(boxes().size(), asked ? 1 : 0);
            if (asked)
                QVERIFY2(boxes().first().startsWith(QStringLiteral("Large order|")), qPrintable(boxes().first()));
        }
        KpApplicationConfig::setInstance(new KpApplicationConfig(dir.filePath(QStringLiteral("config.xml"))));
    }

    // The quality check asks once for any number of lines with quality warnings.
    void lowQualityCheck_data()
    {
        QTest::addColumn<int>("goodLines");
        QTest::addColumn<int>("poorLines");
        QTest::addColumn<QString>("text");   // empty: not asked
        QTest::newRow("none poor") << 1 << 0 << QString();
        QTest::newRow("one poor") << 1 << 1 << "There is a product with low quality warnings";
        QTest::newRow("two poor") << 0 << 2 << "There are 2 products with low quality warnings";
    }

    void lowQualityCheck()
    {
        QFETCH(int, goodLines);
        QFETCH(int, poorLines);
        QFETCH(QString, text);
        KpOrder* cart = freshCart();
        for (int i = 0; i < goodLines; ++i)
            QVERIFY(addLine(cart, QStringLiteral("101"), QSize(1800, 1200)));
        for (int i = 0; i < poorLines; ++i)
            QVERIFY(addLine(cart, QStringLiteral("101"), QSize(90, 60)));
        QCOMPARE(cart->numberOfLowQualityPrints(), poorLines);
        CheckingController controller;
        for (const char* answer : { "Continue Ordering", "Cancel" }) {
            boxes().clear();
            answerBoxes(QString::fromLatin1(answer));
            QCOMPARE(controller.continueWithBadQualityImages(),
                     text.isEmpty() || answer == QByteArray("Continue Ordering"));
            QCOMPARE(boxes().size(), text.isEmpty() ? 0 : 1);
            if (!text.isEmpty())
                QVERIFY2(boxes().first().contains(text), qPrintable(boxes().first()));
        }
    }

    // The free-space check asks only when the space is short or cannot be known.
    void freeSpaceCheck_data()
    {
        QTest::addColumn<bool>("folderGone");
        QTest::newRow("space known and enough") << false;
        QTest::newRow("space cannot be known") << true;
    }

    void freeSpaceCheck()
    {
        QFETCH(bool, folderGone);
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("101")));
        const QString folder = KpConfig::instance()->optimizedImageDirectory();
        QVERIFY(QDir().mkpath(folder));
        if (folderGone)
            QVERIFY(QDir(folder).removeRecursively());
        CheckingController controller;
        for (const char* answer : { "Continue Ordering", "Cancel" }) {
            boxes().clear();
            answerBoxes(QString::fromLatin1(answer));
            QCOMPARE(controller.continueWithNotEnoughSpace(), !folderGone || answer == QByteArray("Continue Ordering"));
            QCOMPARE(boxes().size(), folderGone ? 1 : 0);
            if (folderGone)
                QVERIFY(boxes().first().startsWith(QStringLiteral("Free disc space is low.|")));
        }
        QVERIFY(QDir().mkpath(folder));
    }

    // The question after an interrupted transfer, at start and at the order button: continue
    // resumes, the other answers give the interrupted order up (or leave it, when the order
    // stops).
    void resumeQuestions_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<bool>("sessionKept");
        QTest::newRow("at start, continue") << "start" << "Continue transfer" << "resume" << true;
        QTest::newRow("at start, cancel") << "start" << "Cancel transfer" << "give up" << false;
        QTest::newRow("order button, continue") << "order" << "Continue transfer" << "resume" << true;
        QTest::newRow("order button, new order") << "order" << "Start new order" << "give up,net checks" << false;
        QTest::newRow("order button, cancel") << "order" << "Cancel" << "" << true;
    }

    void resumeQuestions()
    {
        QFETCH(QString, where);
        QFETCH(QString, answer);
        QFETCH(QString, reached);
        QFETCH(bool, sessionKept);
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("101")));
        const QString validUntil = QDateTime::currentDateTime().addDays(1).toString(Qt::ISODate);
        KpConfig::instance()->setSessionID(QStringLiteral("4711"), validUntil, QString(), QString(),
                                           QString(), false);
        answerBoxes(answer);
        ResumeController controller;
        if (where == QLatin1String("start"))
            controller.startWizardResumeIfNeccessary();
        else
            controller.startWizardNet();
        QVERIFY2(boxes().size() == 1 && boxes().first().startsWith(QStringLiteral("Transfer interrupted.|")),
                 qPrintable(boxes().join(QStringLiteral(" // "))));
        QCOMPARE(controller.reached, reached.isEmpty() ? QStringList() : reached.split(QLatin1Char(',')));
        QCOMPARE(KpConfig::instance()->sessionID(), sessionKept ? QStringLiteral("4711") : QString());
        KpConfig::instance()->clearSessionID(false);
    }

    // "setdefaultproduct" takes only a product ID of the catalogue; anything else changes
    // nothing.
    void setDefaultProductCommand_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("taken");
        QTest::newRow("known product ID") << "102" << true;
        QTest::newRow("unknown product ID") << "999999" << false;
        QTest::newRow("a product name, not an ID") << "10x15" << false;
        QTest::newRow("empty") << "" << false;
    }

    void setDefaultProductCommand()
    {
        QFETCH(QString, argument);
        QFETCH(bool, taken);
        KpProductList* list = KpProductList::productList();
        const QString before = list->findProductByID(QStringLiteral("101"))->name();
        QVERIFY(list->setDefaultProduct(before));
        OrderController controller;
        controller.genericFunction(QStringLiteral("setdefaultproduct(%1)").arg(argument));
        QCOMPARE(list->defaultProduct(),
                 taken ? list->findProductByID(argument)->name() : before);
    }

    void interruptedTransferStaysForARefusedCart()
    {
        freshCart();
        const QString validUntil = QDateTime::currentDateTime().addDays(1).toString(Qt::ISODate);
        KpConfig::instance()->setSessionID(QStringLiteral("4711"), validUntil, QString(), QString(),
                                           QString(), false);
        answerBoxes(QStringLiteral("Start new order"));
        OrderController controller;
        controller.genericFunction(QStringLiteral("orderinternet"));
        QVERIFY2(boxes().size() == 2, qPrintable(boxes().join(QStringLiteral(" // "))));
        QVERIFY(boxes().at(1).startsWith(QStringLiteral("Your shopping cart is empty.|")));
        QCOMPARE(KpConfig::instance()->sessionID(), QStringLiteral("4711"));
        QCOMPARE(controller.reached, QStringList());
    }
};

QTEST_MAIN(TestOrderStart)
#include "tst_orderstart.moc"
