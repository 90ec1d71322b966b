#include "KpOrderCheck.h"

#include "KpCPRContainer.h"
#include "KpCustomersInput.h"
#include "KpImage.h"
#include "KpMainWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductPluginMode.h"
#include "KpProductVerdict.h"
#include "KpQuitHandler.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <memory>
#include <utility>

namespace KpOrderCheck {

namespace {

QString text(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpOrderCheck", english),
                           QCoreApplication::translate("KpOrderCheck", german));
}

bool isBook(const KpOrderItem* item)
{
    return item && !item->image() && item->container() && item->container()->isValid();
}

// The check that runs: its progress, and what ends it before its time. The program quitting
// (File > Quit, the window's close, a restart) stops it as the customer's Cancel does; a
// change of the cart's lines, or a product opened in the editor, which cannot come from the
// customer's hand while the progress holds every window, makes its verdicts those of another
// cart.
struct Run final : KpQuitHandler
{
    QProgressDialog* progress = nullptr;
    bool changed = false;
    bool editorOpened = false;
    bool quitting = false;

    bool stopped() const
    {
        return changed || editorOpened || quitting || (progress && progress->wasCanceled());
    }
    void onQuit() override { quitting = true; }
};

Run* current = nullptr;
int quietTime = 400;

} // namespace

int setQuietTime(int milliseconds)
{
    return std::exchange(quietTime, qMax(0, milliseconds));
}

State state()
{
    if (!current)
        return State::Idle;
    return current->stopped() ? State::Cancelled : State::Running;
}

Outcome judgeBooks(KpOrder* order)
{
    if (current || !order) {
        qDebug() << "KpOrderCheck::judgeBooks <-- a check runs already";
        return Outcome::Busy;
    }
    QList<QPointer<KpOrderItem>> books;
    // Each picture once, however many lines print it.
    QList<KpImagePtr> pictures;
    for (KpOrderItem* item : order->orderItems()) {
        if (isBook(item)) {
            books << item;
        } else if (const KpImagePtr picture = item ? item->image() : KpImagePtr();
                   picture && !pictures.contains(picture)) {
            pictures << picture;
        }
    }
    if (books.isEmpty() && pictures.isEmpty())
        return Outcome::Judged;
    const QList<KpOrderItem*> linesBefore = order->orderItems();

    Run run;
    QObject watcher;
    const auto noteChange = [&run] { run.changed = true; };
    QObject::connect(order, &QAbstractItemModel::rowsInserted, &watcher, noteChange);
    QObject::connect(order, &QAbstractItemModel::rowsRemoved, &watcher, noteChange);
    QObject::connect(order, &QAbstractItemModel::rowsMoved, &watcher, noteChange);
    QObject::connect(order, &QAbstractItemModel::modelReset, &watcher, noteChange);
    QObject::connect(order, &QAbstractItemModel::layoutChanged, &watcher, noteChange);
    const KpOrderItem* editedBefore = KpProductPluginMode::instance()->editedLine();
    const auto editorOpened = [&run, editedBefore] {
        run.editorOpened =
            run.editorOpened || KpProductPluginMode::instance()->editedLine() != editedBefore;
    };

    const QString label = text("Checking the order ...", "@Die Bestellung wird geprüft ...");
    const int steps = int(pictures.size() + books.size());
    std::unique_ptr<QProgressDialog> progress;
    int checked = 0;
    const auto showProgress = [&] {
        if (myFactory) {
            progress.reset(myFactory->createProgressDialog(label, steps, nullptr, true));
            // In server mode the factory's progress shows nothing, as nobody watches the work
            // of a request; an order the customer started at the window is checked before the
            // customer's eyes, and holds the cart still like everywhere else.
            if (KpCustomersInput::active() && progress->isHidden()) {
                progress->setMinimumDuration(0);
                progress->show();
            }
        } else {
            progress = std::make_unique<QProgressDialog>(label, text("Cancel", "@Abbrechen"), 0, steps);
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            progress->setValue(0);
        }
        progress->setObjectName(QStringLiteral("orderCheckProgress"));
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(checked);
        run.progress = progress.get();
    };
    // Books take seconds each: their progress shows at once. The pictures' copies take long
    // only the first time in a run: their progress shows once the check takes longer than a
    // moment. Until it shows nothing else runs, so nothing can change the cart meanwhile.
    if (!books.isEmpty())
        showProgress();
    current = &run;
    KpMainWindow::notifyQuit(&run);
    const auto done = qScopeGuard([] { current = nullptr; });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer clock;
    clock.start();
    const auto step = [&] {
        if (!progress && clock.elapsed() >= quietTime)
            showProgress();
        if (progress)
            QCoreApplication::processEvents();
        editorOpened();
        return !run.stopped();
    };
    for (const KpImagePtr& picture : std::as_const(pictures)) {
        if (!step())
            break;
        // Good, or made again from its original; a copy that is neither is named with its line
        // once the check is done.
        picture->restoreStoreCopy(KpImage::CopyCheck::Full);
        ++checked;
        if (progress)
            progress->setValue(checked);
    }
    for (const QPointer<KpOrderItem>& book : std::as_const(books)) {
        if (!step())
            break;
        // A line taken out of the cart meanwhile is not judged.
        if (book && order->orderItems().contains(book.data()))
            KpProductVerdict::judgeBeforeTheOrder(book.data());
        progress->setValue(++checked);
    }
    if (progress)
        QCoreApplication::processEvents();
    editorOpened();
    QApplication::restoreOverrideCursor();
    if (progress)
        progress->hide();
    if (!run.quitting && (run.changed || order->orderItems() != linesBefore)) {
        qWarning() << "KpOrderCheck::judgeBooks --- WARNING: the shopping cart changed while the "
                      "order was checked; the order is not started.";
        return Outcome::CartChanged;
    }
    // Only the editor was opened: nothing of the cart changed, but the order would run over
    // the product open there.
    if (!run.quitting && run.editorOpened) {
        qWarning() << "KpOrderCheck::judgeBooks --- WARNING: a product was opened in the editor "
                      "while the order was checked; the order is not started.";
        return Outcome::EditorOpened;
    }
    if (run.stopped()) {
        qDebug() << "KpOrderCheck::judgeBooks --- INFO: the check of the order was stopped; the "
                    "order is not started.";
        return Outcome::Cancelled;
    }
    return Outcome::Judged;
}

} // namespace KpOrderCheck
