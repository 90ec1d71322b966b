// The demo lab's main window on a 1400x1000 screen at 150 % text: Qt scales every window by
// 1.5 there, so the window may ask for at most 1400 / 1.5 = 933 pixels of width, in English and
// in German, or its right-hand side (line totals, total price, the order button) lies off the
// screen.

#include "KpApplicationConfig.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

class TestMainWindowWidth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The demo lab's installed resources (start page, icons, texts).
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
        QVERIFY(home.isValid());
        KpTestSupport::useTestHome(home.path());
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    }

    void fitsTheScreenAtLargeText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("addAll");
        QTest::addColumn<double>("fontScale");
        // The toolkit's own font, and one a fifth larger (the desktop's font on many systems).
        QTest::newRow("English") << "en" << "Add all" << 1.0;
        QTest::newRow("German") << "de" << "Alle Hinzufügen" << 1.0;
        QTest::newRow("English, larger font") << "en" << "Add all" << 1.2;
        QTest::newRow("German, larger font") << "de" << "Alle Hinzufügen" << 1.2;
    }

    void fitsTheScreenAtLargeText()
    {
        QFETCH(QString, language);
        QFETCH(QString, addAll);
        QFETCH(double, fontScale);
        const QFont font = QApplication::font();
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(larger);
        auto fontBack = qScopeGuard([font] { QApplication::setFont(font); });
        // The shipped configuration in the language asked for.
        QString xml = KpTestSupport::readText(QStringLiteral(KP_APP_DIR "/Resources/config/default.xml"));
        QVERIFY(xml.contains(QStringLiteral("<shoppingcartlayout>2</shoppingcartlayout>")));
        for (const char* element : { "language", "qtlanguage", "trsourcelanguage" }) {
            const QString name = QString::fromLatin1(element);
            xml.replace(QRegularExpression(QStringLiteral("<%1>[a-z]*</%1>").arg(name)),
                        QStringLiteral("<%1>%2</%1>").arg(name, language));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.xml"));
        QVERIFY(KpTestSupport::writeFile(path, xml.toUtf8()));
        KpApplicationConfig::setInstance(new KpApplicationConfig(path));
        KpTR::setSourceLanguage(language);
        KpPLUGIN::KpMessageBox::setAnswerPolicy(
            [](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* { return box->defaultButton(); });

        KpModeFactory::resetClassData();
        KpOfflineClientFactory::setFactory(qApp);
        KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
        KpMainWindow* window = factory->createMainWindow();
        mainApplicationWindow = window;
        auto cleanup = qScopeGuard([&] {
            delete window;
            mainApplicationWindow = nullptr;
            KpModeFactory::resetClassData();
            if (myFactory == factory)
                myFactory = nullptr;
            delete factory;
            KpPLUGIN::KpMessageBox::setAnswerPolicy({});
            KpApplicationConfig::setInstance(nullptr);
            KpTR::setSourceLanguage(QStringLiteral("en"));
        });
        factory->createMainScreen(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // From the start page to the pictures and the cart, as "Order prints" does.
        KpLumoraController::instance()->changeToMainWindow();
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("mainPage"))->isVisible());

        auto* copyAll = window->findChild<QPushButton*>(QStringLiteral("copy_all"));
        QVERIFY(copyAll);
        QCOMPARE(copyAll->text(), addAll);
        const int width = window->minimumSizeHint().width();
        QVERIFY2(width <= 1400 * 2 / 3, qPrintable(QStringLiteral("the main window asks for %1 pixels").arg(width)));

        // Made as narrow as it allows, the window keeps every button of the picture side's row
        // whole and inside the side.
        window->resize(window->minimumSizeHint().width(), window->height());
        QTest::qWait(50);
        auto* markMove = window->findChild<QPushButton*>(QStringLiteral("mark_move"));
        QVERIFY(markMove);
        for (QPushButton* button : { copyAll, markMove }) {
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->text()));
            const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
            QVERIFY2(window->rect().contains(inWindow), qPrintable(button->text()));
        }
    }

private:
    QTemporaryDir home;
};

QTEST_MAIN(TestMainWindowWidth)
#include "tst_mainwindowwidth.moc"
