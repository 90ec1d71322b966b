// Opening a saved product whose product ID the price list does not know: refused with a
// message; only in developer mode is a new product ID asked for, and it is taken only when the
// price list offers it (an unknown one is asked for again).

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>

namespace {

// Returns the whole fixture as UTF-8 text. A file that cannot be opened ends the program through
// qFatal, so callers need no check of their own.
QString fixtureText(const QString& name)
{
    QFile file(QStringLiteral(KP_FIXTURE_DIR "/cart/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Records the product a saved container is opened with instead of starting the editor.
class OpeningController : public KpLumoraController
{
public:
    QStringList opened;
    using KpLumoraController::addComplexProduct;
    // Keeps only the product's ID and reports success, so a row that opens a product can expect
    // true from loadContainer without an editor window.
    bool addComplexProduct(KpAbstractProduct* product, KpCPRContainer*, bool,
                           KpPLUGIN::KpNewComplexProductParameter&, bool) override
    {
        opened << product->productID();
        return true;
    }
};

} // namespace

class TestSavedProduct : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        KpTR::setSourceLanguage(QStringLiteral("en"));
        const QString config = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(QFile::copy(QStringLiteral(KP_FIXTURE_DIR "/cart/config.xml"), config));
        KpApplicationConfig::setInstance(new KpApplicationConfig(config));
        QFile catalogue(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")));
        QVERIFY(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
        catalogue.write(fixtureText(QStringLiteral("productlist.xml")).toUtf8());
        catalogue.close();
        // The reset follows the closing of the file, so that the lookups below work on the
        // catalogue just written.
        KpProductList::resetInstance();
        // The data rows rest on these two facts: 501 is offered, 999998 is not.
        QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("501")));
        QVERIFY(!KpProductList::productList()->findProductByID(QStringLiteral("999998")));
    }

    // Runs after each data row, even one that a failed check ended early. The answer policy refers
    // to the local list boxes of unknownProductID and must not be used once that function has
    // returned.
    void cleanup()
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpConfig::instance()->setGodMode(false);
    }

    void unknownProductID_data()
    {
        QTest::addColumn<QString>("savedID");
        QTest::addColumn<bool>("developerMode");
        QTest::addColumn<QStringList>("typed"); // answers to the question for an ID; "" cancels
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("opened");    // empty: refused with the message

        QTest::newRow("known product") << "501" << false << QStringList() << 0 << "501";
        // 501 would be a valid answer here, so a question asked despite developer mode being off
        // would show in the count and in the opened product.
        QTest::newRow("unknown, developer mode off") << "999999" << false << QStringList{"501"}
                                                     << 0 << "";
        QTest::newRow("developer mode, cancelled") << "999999" << true << QStringList{""} << 1
                                                   << "";
        QTest::newRow("developer mode, unknown ID typed, then cancelled")
            << "999999" << true << QStringList{"999998", ""} << 2 << "";
        // The first question gets 999998 and is repeated; the second gets 501, hence two questions
        // and 501 opened.
        QTest::newRow("developer mode, unknown ID typed, then an offered one")
            << "999999" << true << QStringList{"999998", "501"} << 2 << "501";
    }

    void unknownProductID()
    {
        QFETCH(QString, savedID);
        QFETCH(bool, developerMode);
        QFETCH(QStringList, typed);
        QFETCH(int, asked);
        QFETCH(QString, opened);

        KpConfig::instance()->setGodMode(developerMode);
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            boxes << box->text();
            return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
        });

        int questions = 0;
        QTimer answerer;
        // A modal dialog keeps loadContainer from returning, but its event loop still runs this
        // timer. Ticks that find no input dialog are not counted as questions.
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Once the typed answers are used up the answer is empty and cancels, so a surplus
            // question fails the count below instead of blocking the test.
            const QString answer = questions < typed.size() ? typed.at(questions) : QString();
            ++questions;
            if (answer.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setIntValue(answer.toInt());
            dialog->accept();
        });
        answerer.start(10);

        KpCPRContainer container;
        QFile id(container.path() + QStringLiteral("/productid.txt"));
        QVERIFY(id.open(QIODevice::WriteOnly));
        id.write(savedID.toUtf8());
        // Closing writes out the buffered ID before loadContainer runs.
        id.close();

        OpeningController controller;
        const bool result = controller.loadContainer(&container, false);
        answerer.stop();
        // Removed ahead of the checks, because a failing QCOMPARE leaves the function at once.
        container.remove();

        QCOMPARE(questions, asked);
        QCOMPARE(result, !opened.isEmpty());
        QCOMPARE(controller.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        // The whole list is compared: a refusal shows exactly one message, and an extra box for a
        // mistyped ID would fail, as would any box when the product opens.
        QCOMPARE(boxes, opened.isEmpty() ? QStringList{QStringLiteral("Opening failed.")}
                                         : QStringList());
    }
};

QTEST_MAIN(TestSavedProduct)
#include "tst_savedproduct.moc"
