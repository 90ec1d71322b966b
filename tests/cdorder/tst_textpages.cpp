// The text, notes, back-print and global-property pages of the order wizards.
#include <QtTest/QtTest>

#include "KpCDTestOrder.h"
#include "KpConfig.h"
#include "KpOrder.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderDisplayText.h"
#include "KpWizPageOrderGlobalProperties.h"
#include "KpWizPageOrderNotes.h"
#include "KpTR.h"
#include "KpWizPageOrderTextOnPrintBack.h"
#include "KpWizardOrderCD.h"

#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>

class TestTextPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KpCDTestOrder> myOrder;
    std::unique_ptr<KpWizardOrderCD> myWizard;

    // A CD wizard of these pages; its first page entered.
    KpWizardOrderCD* wizard(const QString& pages)
    {
        myWizard.reset();
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(QStringLiteral("<wizard type=\"cd\">") + pages
                                                  + QStringLiteral("</wizard>"));
        myWizard.reset(KpWizardOrderCD::tryNew(myOrder->cart, nullptr, {}));
        if (myWizard)
            myWizard->currentPage()->initialize();
        return myWizard.get();
    }

private slots:
    void cleanup()
    {
        myWizard.reset();
        myOrder.reset();
    }

    void displayTextReadsLatin1UpToTheZeroByte()
    {
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"displaytext\" step=\"1\" next=\"2\" textfile=\"hello.txt\"/>"
                                                   "<page type=\"displaytext\" step=\"2\"/>"));
        QVERIFY(w);
        QCOMPARE(w->pageCount(), 2);
        KpTestSupport::writeFile(KpConfig::instance()->addTextPath(QStringLiteral("hello.txt")),
                                 QByteArray("<qt>Gr\xfc\xdf" "e</qt>\0hidden", 20));
        auto* shown = qobject_cast<KpWizPageOrderDisplayText*>(w->page(1));
        QCOMPARE(shown->createText(), QStringLiteral("<qt>Grüße</qt>"));
        QCOMPARE(KpWizPageOrderDisplayText::readTextFile(QStringLiteral("missing.txt")), QString());
        auto* empty = qobject_cast<KpWizPageOrderDisplayText*>(w->page(2));
        empty->initialize();
        QVERIFY(empty->findChild<QLabel*>(QStringLiteral("showTextLabel"))->text().isEmpty());
    }

    void notesKeepAtMost500Characters()
    {
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"notes\" step=\"1\" next=\"2\" name=\"shipment\"/>"
                                                   "<page type=\"notes\" step=\"2\" name=\"\"/>"));
        auto* notes = qobject_cast<KpWizPageOrderNotes*>(w->page(1));
        QCOMPARE(notes->noteName(), QStringLiteral("shipment"));
        const QString full(500, QLatin1Char('a'));
        notes->editor()->setPlainText(full);
        QCOMPARE(notes->editor()->toPlainText(), full);
        notes->editor()->setPlainText(full + QLatin1Char('b'));
        QCOMPARE(notes->editor()->toPlainText(), full);
        QCOMPARE(int(notes->validate()), 2);
        QCOMPARE(myOrder->cart->noteText(QStringLiteral("shipment")), full);
        // An emptied note takes the note back.
        notes->editor()->clear();
        notes->validate();
        QVERIFY(!myOrder->cart->getNoteNames().contains(QStringLiteral("shipment")));

        auto* unnamed = qobject_cast<KpWizPageOrderNotes*>(w->page(2));
        unnamed->initialize();
        unnamed->editor()->setPlainText(QStringLiteral("lost"));
        QCOMPARE(int(unnamed->validate()), 2);
        QVERIFY(myOrder->cart->getNoteNames().isEmpty());
    }

    // The notes box has a caption above it that says what the note is for, in both languages.
    void notesBoxHasACaption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("general") << "general" << "en" << "Notes on your order (at most 500 characters):";
        QTest::newRow("general de") << "general" << "de" << "Anmerkungen zu Ihrem Auftrag (höchstens 500 Zeichen):";
        QTest::newRow("shipment") << "shipment" << "en" << "Notes for the shipment of your order (at most 500 characters):";
        QTest::newRow("production de") << "production" << "de"
                                        << "Hinweise für die Herstellung Ihres Auftrags (höchstens 500 Zeichen):";
    }
    void notesBoxHasACaption()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, caption);
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"notes\" step=\"1\" name=\"%1\"/>").arg(name));
        KpTR::setSourceLanguage(language);
        auto* notes = qobject_cast<KpWizPageOrderNotes*>(w->page(1));
        std::unique_ptr<QWidget> content(notes->createEmbeddedContent());
        KpTR::setSourceLanguage(QStringLiteral("en"));
        auto* label = content->findChild<QLabel*>(QStringLiteral("notesCaption"));
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->buddy(), notes->editor());
        QVERIFY(label->isVisibleTo(content.get()));
    }

    void notesCountCharactersNotUnits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString letters499(499, QLatin1Char('a'));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
        QTest::newRow("499 letters and an emoji") << letters499 + emoji << letters499 + emoji;
        QTest::newRow("500 letters and an emoji") << letters499 + "a" + emoji << letters499 + "a";
        QTest::newRow("499 letters, two emoji") << letters499 + emoji + emoji << letters499 + emoji;
        QString emoji500;
        for (int i = 0; i < 500; ++i)
            emoji500 += emoji;
        QTest::newRow("500 emoji") << emoji500 << emoji500;
        QTest::newRow("501 emoji") << emoji500 + emoji << emoji500;
        QTest::newRow("umlauts") << QString(500, QChar(0xfc)) + "x" << QString(500, QChar(0xfc));
        QTest::newRow("no-break spaces") << QString(501, QChar(0xa0)) << QString(500, QChar(0xa0));
    }

    void notesCountCharactersNotUnits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"notes\" step=\"1\" name=\"general\"/>"));
        auto* notes = qobject_cast<KpWizPageOrderNotes*>(w->page(1));
        notes->editor()->setPlainText(typed);
        const QString shown = notes->editor()->document()->toRawText();
        QCOMPARE(shown, kept);
        QVERIFY(shown.toUcs4().size() <= 500);
        notes->validate();
        // Nothing broken reaches the order: the note is valid UTF-16 and goes out as UTF-8 whole.
        const QString stored = myOrder->cart->noteText(QStringLiteral("general"));
        QCOMPARE(stored, kept);
        QCOMPARE(QString::fromUtf8(stored.toUtf8()), kept);
        QVERIFY(!stored.contains(QChar(QChar::ReplacementCharacter)));
    }

    void notesKeepEveryCharacterTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        const struct {
            const char* name;
            QString text;
        } texts[] = {
            {"no-break space alone", QStringLiteral("\u00a0")},
            {"no-break space inside a word", QStringLiteral("a\u00a0b")},
            {"narrow no-break space", QStringLiteral("10\u202fkg")},
            {"two lines", QStringLiteral("Ring\u00a0twice\nDoor\u00a0B")},
        };
        for (const auto& t : texts) {
            QTest::addRow("%s, typed", t.name) << t.text << false;
            QTest::addRow("%s, pasted", t.name) << t.text << true;
        }
    }

    // The note goes to the lab as the customer typed or pasted it: a no-break space stays one.
    void notesKeepEveryCharacterTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"notes\" step=\"1\" name=\"general\"/>"));
        auto* notes = qobject_cast<KpWizPageOrderNotes*>(w->page(1));
        QTextEdit* editor = notes->editor();
        if (pasted) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            for (const QChar c : typed) {
                if (c == QLatin1Char('\n'))
                    QTest::keyClick(editor, Qt::Key_Return);
                else
                    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, c, Qt::NoModifier);
            }
        }
        QCOMPARE(int(notes->validate()), 2);
        QCOMPARE(myOrder->cart->noteText(QStringLiteral("general")).toUcs4(), typed.toUcs4());
    }

    void backPrintTextIsTheOrderName()
    {
        wizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"));
        KpConfig::instance()->setOrderName(QStringLiteral("Holidays"));
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"text_on_print_back\" step=\"1\"/>"));
        KpConfig::instance()->setOrderName(QStringLiteral("Holidays"));
        auto* page = qobject_cast<KpWizPageOrderTextOnPrintBack*>(w->page(1));
        QVERIFY(page);
        QVERIFY(page->isComplete());
        page->editor()->setText(QStringLiteral("Summer 2026"));
        QCOMPARE(int(page->validate()), 2);
        QCOMPARE(myOrder->cart->orderName(), QStringLiteral("Summer 2026"));
        QCOMPARE(KpConfig::instance()->orderName(), QStringLiteral("Summer 2026"));
        QVERIFY(KpTestSupport::readText(KpConfig::settingsFileName()).contains(QLatin1String("Summer 2026")));
        page->editor()->clear();
        page->validate();
        QCOMPARE(myOrder->cart->orderName(), QString());
        QCOMPARE(KpConfig::instance()->orderName(), QString());
    }

    void globalPropertiesActOnTheCart()
    {
        KpWizardOrderCD* w = wizard(QStringLiteral("<page type=\"debug\" step=\"1\" next=\"2\"/>"
                                                   "<page type=\"globalproperties\" step=\"2\"/>"));
        myOrder->fillCart();
        auto* page = qobject_cast<KpWizPageOrderGlobalProperties*>(w->page(2));
        page->initialize();
        auto* optimise = page->findChild<QCheckBox*>(QStringLiteral("globalOptimize"));
        QVERIFY(optimise);
        const bool before = myOrder->cart->optimize();
        optimise->click();
        QCOMPARE(myOrder->cart->optimize(), !before);
        const QStringList used = myOrder->cart->usedGlobalProperties();
        for (const QString& name : used) {
            auto* group = page->findChild<QGroupBox*>(name);
            QVERIFY2(group, qPrintable(name));
            QVERIFY(!group->findChildren<QRadioButton*>().isEmpty());
        }
    }
};

QTEST_MAIN(TestTextPages)
#include "tst_textpages.moc"
