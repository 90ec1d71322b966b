// Work put off until a widget is first seen: the main page's folder tree is filled this way
// when the program starts behind its start page.

#include "KpOnFirstShow.h"

#include <QtTest/QtTest>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

// Checks that KpOnFirstShow::run holds a callback back until its widget is first shown, calls it
// at once for a visible or null widget, and drops it when the widget dies unseen.
class TestOnFirstShow : public QObject
{
    Q_OBJECT
private slots:
    void runsWhenAHiddenPageIsFirstShown()
    {
        QStackedWidget stack;
        auto* start = new QWidget(&stack);
        auto* page = new QWidget(&stack);
        stack.addWidget(start);
        stack.addWidget(page);
        stack.show();
        QVERIFY(!page->isVisible());

        int runs = 0;
        KpOnFirstShow::run(page, [&runs] { ++runs; });
        QCOMPARE(runs, 0);
        // Switching the page shows it synchronously, so the counter is already 1 without an event
        // loop.
        stack.setCurrentWidget(page);
        QCOMPARE(runs, 1);
        // Once only.
        stack.setCurrentWidget(start);
        stack.setCurrentWidget(page);
        QCOMPARE(runs, 1);
        // No event loop runs here, so deferred deletions are delivered by hand before the page is
        // checked for leftover helper objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page->findChildren<QObject*>().isEmpty());
    }

    void runsAtOnceWhenShownOrWithoutWidget()
    {
        QWidget shown;
        shown.show();
        int runs = 0;
        KpOnFirstShow::run(&shown, [&runs] { ++runs; });
        QCOMPARE(runs, 1);
        KpOnFirstShow::run(nullptr, [&runs] { ++runs; });
        QCOMPARE(runs, 2);
    }

    void neverRunsForAPageThatIsNeverShown()
    {
        int runs = 0;
        {
            // The widget dies with this block while the counter outlives it, so a callback run
            // during destruction would still be counted.
            QWidget hidden;
            KpOnFirstShow::run(&hidden, [&runs] { ++runs; });
        }
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestOnFirstShow)
#include "tst_onfirstshow.moc"
