// The page-by-page dialog under the classic wizards: skipping pages that are not appropriate
// in both directions, the per-page button flags, Finish and Help, and the title row.

#include "KpTR.h"
#include "KpWizardCompat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Pages named "0".."n-1"; the pages listed in `skipped` are not appropriate.  Every title row
// laid out is recorded.
class Wizard : public KpWizardCompat
{
public:
    explicit Wizard(int pages)
    {
        for (int i = 0; i < pages; ++i) {
            QWidget* page = new QWidget(this);
            page->setObjectName(QString::number(i));
            addPage(page, QStringLiteral("title %1").arg(i));
        }
    }
    bool appropriate(QWidget* page) const override
    {
        return !skipped.contains(indexOf(page));
    }
    QList<int> skipped;
    QStringList rows;

protected:
    void layOutTitleRow(QHBoxLayout* row, const QString& title) override
    {
        rows << title;
        KpWizardCompat::layOutTitleRow(row, title);
    }
};

int currentIndex(const KpWizardCompat& w)
{
    return w.indexOf(w.currentPage());
}

} // namespace

class TestWizardCompat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KpTR::setSourceLanguage(QStringLiteral("en")); }
    void walk_data();
    void walk();
    void flagsApplyWhenShown();
    void finishAcceptsAndCancelRejects();
    void pagesAndTitles();
};

// A walk: "n" Next, "b" Back; the pages visited after each step, and the state of Back and
// Next on the last page reached.
void TestWizardCompat::walk_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<int>>("skipped");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("visited");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<bool>("nextEnabled");

    QTest::newRow("all pages") << 3 << QList<int>{} << "nnn" << QList<int>{1, 2, 2} << true << false;
    QTest::newRow("skip forward") << 4 << QList<int>{1, 2} << "n" << QList<int>{3} << true << false;
    QTest::newRow("skip back") << 4 << QList<int>{1, 2} << "nb" << QList<int>{3, 0} << false << true;
    QTest::newRow("first page not appropriate: Back off on the first appropriate one")
        << 4 << QList<int>{0} << "nbnb" << QList<int>{1, 1, 2, 1} << false << true;
    QTest::newRow("last pages not appropriate: Next off")
        << 4 << QList<int>{2, 3} << "nn" << QList<int>{1, 1} << true << false;
    QTest::newRow("back and forth") << 3 << QList<int>{1} << "nbnb" << QList<int>{2, 0, 2, 0}
                                    << false << true;
}

void TestWizardCompat::walk()
{
    QFETCH(int, pages);
    QFETCH(QList<int>, skipped);
    QFETCH(QString, steps);
    QFETCH(QList<int>, visited);
    QFETCH(bool, backEnabled);
    QFETCH(bool, nextEnabled);

    Wizard w(pages);
    w.skipped = skipped;
    w.showPage(w.page(0));
    QList<int> seen;
    for (QChar step : steps) {
        if (step == QLatin1Char('n'))
            w.next();
        else
            w.back();
        seen << currentIndex(w);
    }
    QCOMPARE(seen, visited);
    QCOMPARE(w.backButton()->isEnabled(), backEnabled);
    QCOMPARE(w.nextButton()->isEnabled(), nextEnabled);
    // The title row follows the page shown.
    QCOMPARE(w.rows.last(), QStringLiteral("title %1").arg(visited.last()));
    QCOMPARE(w.titleLabel()->text(), QStringLiteral("title %1").arg(visited.last()));
}

void TestWizardCompat::flagsApplyWhenShown()
{
    Wizard w(3);
    // Flags set before the page is shown apply when it is.
    w.setNextEnabled(w.page(1), false);
    w.setBackEnabled(w.page(1), false);
    w.setFinishEnabled(w.page(2), true);
    w.showPage(w.page(0));
    QVERIFY(w.nextButton()->isEnabled());
    QVERIFY(!w.backButton()->isEnabled());
    QVERIFY(w.finishButton()->isHidden());
    w.next();
    QCOMPARE(currentIndex(w), 1);
    QVERIFY(!w.nextButton()->isEnabled());
    QVERIFY(!w.backButton()->isEnabled());
    // A flag changed on the current page shows at once.
    w.setNextEnabled(w.page(1), true);
    QVERIFY(w.nextButton()->isEnabled());
    w.next();
    QVERIFY(!w.finishButton()->isHidden());
    QVERIFY(w.finishButton()->isEnabled());
    w.back();
    QVERIFY(w.finishButton()->isHidden());
    // Help never shows, whatever the flag.
    w.setHelpEnabled(w.page(1), true);
    QVERIFY(w.helpButton()->isHidden());
    // The title row is laid out on every page change: 0, 1, 2, 1.
    QCOMPARE(w.rows, (QStringList{"title 0", "title 1", "title 2", "title 1"}));
}

void TestWizardCompat::finishAcceptsAndCancelRejects()
{
    Wizard w(2);
    w.setFinishEnabled(w.page(1), true);
    w.show();
    QCOMPARE(currentIndex(w), 0);
    w.nextButton()->click();
    QCOMPARE(currentIndex(w), 1);
    QSignalSpy accepted(&w, &QDialog::accepted);
    w.finishButton()->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(w.result(), int(QDialog::Accepted));

    Wizard other(2);
    other.show();
    QSignalSpy rejected(&other, &QDialog::rejected);
    other.cancelButton()->click();
    QCOMPARE(rejected.count(), 1);
}

void TestWizardCompat::pagesAndTitles()
{
    Wizard w(2);
    w.addPage(nullptr, QStringLiteral("nothing"));
    QCOMPARE(w.pageCount(), 2);
    QWidget* extra = new QWidget(&w);
    w.insertPage(extra, QStringLiteral("first"), 0);
    QCOMPARE(w.indexOf(extra), 0);
    QCOMPARE(w.title(extra), QStringLiteral("first"));
    QCOMPARE(w.page(5), nullptr);
    QVERIFY(!w.currentPage());
    QSignalSpy selected(&w, &KpWizardCompat::selected);
    w.showPage(extra);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("first"));
    w.setTitle(extra, QStringLiteral("renamed"));
    QCOMPARE(w.titleLabel()->text(), QStringLiteral("renamed"));
    w.removePage(extra);
    QCOMPARE(w.pageCount(), 2);
    QCOMPARE(currentIndex(w), 0);
    QCOMPARE(w.button(KpWizardCompat::NextButton), w.nextButton());
}

QTEST_MAIN(TestWizardCompat)
#include "tst_wizardcompat.moc"
