/*
 * Runs a dialog that shows one page at a time above a row of Back, Progress and Cancel buttons.
 * Page ids are positions in the page list counted from 1, and 0 stands for no page. A click on
 * Progress validates the current page, asks the next one whether it is ready, initializes it and
 * then swaps it in, while a stack of visited ids serves Back. The answers steer this flow: 0
 * rejects the dialog, 1 stays on the page and 2 goes on. The first page added is placed at once,
 * but exec must still confirm and initialize it.
 */
#include "KpWizardOwn.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStack>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>

#include "KpWizPageOwn.h"

class KpWizardOwnPrivate
{
public:
    explicit KpWizardOwnPrivate(KpWizardOwn* wizard) : q(wizard) {}

    // Shows the page of that id in place of the current one; no page for an unknown id.
    void setPageID(int id);
    // Makes the Progress button as wide as the widest of its texts and lays the row out at once.
    void fitProgressButton();

    KpWizardOwn* q;
    // Owned here, in id order: the page with id 3 is at index 2.
    QList<KpWizPageOwn*> pages;
    // Ids of the pages left through Progress, the latest on top; the current page is not pushed
    // until it is left.
    QStack<int> history;
    // Stays 0 until addPage places the first page.
    int currentID = 0;
    QHBoxLayout* buttonRow = nullptr;
    QVBoxLayout* pageLayout = nullptr;
    QButtonGroup* buttonGroup = nullptr;
    QPushButton* buttons[3] = { nullptr, nullptr, nullptr };
    // Keyed by the page's progress type, so one button can read as next, commit or finish.
    QHash<int, QString> progressTexts;
};

void KpWizardOwnPrivate::setPageID(int id)
{
    // The old page is only detached, not deleted, because the page list still owns it and Back may
    // show it again. Its signal is disconnected so that a hidden page cannot trigger the button
    // update and a second visit does not connect twice.
    if (KpWizPageOwn* shown = q->page(currentID)) {
        QObject::disconnect(shown, &KpWizPageOwn::completeChanged, q,
                            &KpWizardOwn::updateProgressButtonState);
        pageLayout->removeWidget(shown);
        shown->hide();
        shown->setParent(nullptr);
    }
    // Set before the lookup, so after an unknown id there is no current page and the Progress
    // button ends up disabled.
    currentID = id;
    KpWizPageOwn* page = q->page(id);
    if (!page) {
        qWarning() << "KpWizardOwn --- WARNING: no page with the id" << id << "to show.";
        q->updateProgressButtonState();
        return;
    }
    pageLayout->addWidget(page);
    page->show();
    buttons[KpWizardOwn::Progress]->setText(page->progressButtonText());
    fitProgressButton();
    // Back is judged by the page it would lead to, so the history must be up to date before this
    // call. With history 1, 2 and page 3 shown, Back is disabled if page 2 is a commit page: what
    // was committed cannot be reopened.
    buttons[KpWizardOwn::Back]->setEnabled(
        !history.isEmpty() && (!q->page(history.top())
                               || q->page(history.top())->progressType() != KpWizPageOwn::ProgressCommit));
    q->updateProgressButtonState();
    page->setFocus(Qt::OtherFocusReason);
    QObject::connect(page, &KpWizPageOwn::completeChanged, q, &KpWizardOwn::updateProgressButtonState);
}

void KpWizardOwnPrivate::fitProgressButton()
{
    // A page may start long work as soon as it is shown (the CD burn), before the event loop
    // lays the row out again for a new text: the button keeps one width that holds every text
    // it can show, so it neither cuts its text nor jumps from page to page.
    QPushButton* progress = buttons[KpWizardOwn::Progress];
    const QFontMetrics metrics = progress->fontMetrics();
    const int shown = metrics.horizontalAdvance(progress->text());
    // Starts from the text on show, since a page's text need not be one of the stored ones.
    int widest = shown;
    for (const QString& text : std::as_const(progressTexts))
        widest = qMax(widest, metrics.horizontalAdvance(text));
    // The size hint less the shown text leaves the button's frame and padding. With a hint of 90,
    // a shown text of 50 and a widest text of 70, the minimum becomes 110.
    progress->setMinimumWidth(progress->sizeHint().width() - shown + widest);
    if (QLayout* outer = q->layout())
        outer->activate();
}

KpWizardOwn::KpWizardOwn(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new KpWizardOwnPrivate(this))
{
    d->buttonRow = new QHBoxLayout;
    d->buttonGroup = new QButtonGroup(this);
    connect(d->buttonGroup, &QButtonGroup::idClicked, this, &KpWizardOwn::onButtonClicked);
    d->buttonRow->addStretch(1);
    static const char* const names[3] = { "wizardButtonBack", "wizardButtonProgress", "wizardButtonCancel" };
    for (int i = 0; i < 3; ++i) {
        d->buttons[i] = new QPushButton;
        d->buttons[i]->setObjectName(QLatin1String(names[i]));
        // The group id equals the array index, so idClicked hands onButtonClicked a value it can
        // compare with the button constants.
        d->buttonGroup->addButton(d->buttons[i], i);
    }
    d->buttonRow->addWidget(d->buttons[Cancel]);
    d->buttonRow->addWidget(d->buttons[Back]);
    d->buttonRow->addWidget(d->buttons[Progress]);
    // Cancel has its place in the row but stays invisible until other code shows it.
    d->buttons[Cancel]->hide();
    d->buttons[Back]->setEnabled(false);

    setButtonText(BackText, tr("Back"));
    setButtonText(ContinueText, tr("Next"));
    setButtonText(CommitText, tr("Commit"));
    setButtonText(FinishText, tr("Finish"));
    setButtonText(CancelText, tr("Cancel"));

    auto* outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* pageBox = new QFrame(this);
    pageBox->setObjectName(QStringLiteral("pageBox"));
    d->pageLayout = new QVBoxLayout(pageBox);
    auto* buttonBox = new QFrame(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setLayout(d->buttonRow);
    outer->addWidget(pageBox);
    outer->addWidget(buttonBox);
    setLayout(outer);

    // With CustomizeWindowHint the window gets just the decorations named here, the title and the
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* close = new QShortcut(QKeySequence(tr("Ctrl+W")), this);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QDialog::reject);
    // No page exists yet, so this disables Progress.
    updateProgressButtonState();
}

KpWizardOwn::~KpWizardOwn()
{
    // The shown page is a child of the page box; take it out first so it is deleted once.
    if (KpWizPageOwn* shown = currentPage())
        shown->setParent(nullptr);
    // Pages not on show have no parent widget, so the list is what deletes them.
    qDeleteAll(d->pages);
    d->pages.clear();
    for (QPushButton*& b : d->buttons) {
        delete b;
        b = nullptr;
    }
    delete d;
}

int KpWizardOwn::addPage(KpWizPageOwn* page)
{
    if (!page)
        return 0;
    // Adding a page twice keeps its first position and returns the same id. A new page loses its
    // parent, as the wizard deletes it from now on.
    if (!d->pages.contains(page)) {
        d->pages.append(page);
        page->setKpWizard(this);
        if (page->parentWidget())
            page->setParent(nullptr);
    }
    const int pageID = id(page);
    // Must follow the append, because setPageID finds the page through the list.
    if (d->currentID == 0)
        d->setPageID(pageID);
    return pageID;
}

KpWizPageOwn* KpWizardOwn::page(int pageID) const
{
    return pageID >= 1 && pageID <= d->pages.size() ? d->pages.at(pageID - 1) : nullptr;
}

int KpWizardOwn::currentId() const
{
    return d->currentID;
}

KpWizPageOwn* KpWizardOwn::currentPage() const
{
    return page(d->currentID);
}

int KpWizardOwn::id(KpWizPageOwn* p) const
{
    // indexOf gives -1 for a page that was not added, which becomes 0, an id no page has.
    return d->pages.indexOf(p) + 1;
}

int KpWizardOwn::pageCount() const
{
    return d->pages.size();
}

QPushButton* KpWizardOwn::button(ButtonType which) const
{
    return which >= Back && which <= Cancel ? d->buttons[which] : nullptr;
}

void KpWizardOwn::setButtonText(ButtonTextType which, const QString& text)
{
    switch (which) {
    case BackText:
        d->buttons[Back]->setText(text);
        break;
    case CancelText:
        d->buttons[Cancel]->setText(text);
        break;
    case ContinueText:
        d->progressTexts.insert(KpWizPageOwn::ProgressContinue, text);
        break;
    case CommitText:
        d->progressTexts.insert(KpWizPageOwn::ProgressCommit, text);
        break;
    case FinishText:
        d->progressTexts.insert(KpWizPageOwn::ProgressFinish, text);
        break;
    }
    // Before the first page there is nothing to fit; the constructor sets its texts in that state,
    // and setPageID fits the button later.
    if (d->currentID != 0)
        d->fitProgressButton();
}

QString KpWizardOwn::progressButtonText(int progressType) const
{
    return d->progressTexts.value(progressType);
}

int KpWizardOwn::nextId() const
{
    // Held at the last id: with 4 pages, 2 leads to 3 and 4 stays 4.
    return qMin(d->currentID + 1, d->pages.size());
}

int KpWizardOwn::exec()
{
    KpWizPageOwn* first = currentPage();
    if (!first) {
        qWarning() << "KpWizardOwn::exec --- WARNING: the wizard has no page; nothing to show.";
        return 0;
    }
    // Any answer but 2 keeps the dialog from opening, and the result 0 equals QDialog::Rejected.
    if (normalised(first->confirmReady()) != 2)
        return 0;
    // The page was placed before it was initialized, so the button state is read again afterwards.
    first->initialize();
    updateProgressButtonState();
    return QDialog::exec();
}

qint8 KpWizardOwn::confirmReadyPage(int pageID)
{
    KpWizPageOwn* p = page(pageID);
    if (!p) {
        qWarning() << "KpWizardOwn --- WARNING: no page with the id" << pageID << "to go to.";
        // Answering 1 keeps the wizard on its current page when the target does not exist.
        return 1;
    }
    return p->confirmReady();
}

qint8 KpWizardOwn::validateCurrentPage()
{
    KpWizPageOwn* p = currentPage();
    return p ? p->validate() : 1;
}

void KpWizardOwn::onButtonClicked(int which)
{
    switch (which) {
    case Back: {
        if (d->history.isEmpty())
            return;
        // Popped before the switch, so that setPageID judges the Back button by the next older
        // entry.
        const int target = d->history.pop();
        d->setPageID(target);
        if (KpWizPageOwn* p = currentPage())
            p->clear();
        return;
    }
    case Progress: {
        // Validation comes first, so a finish page must also pass it before the dialog is
        // accepted.
        const qint8 left = normalised(validateCurrentPage());
        if (left == 0) {
            reject();
            return;
        }
        if (left == 1)
            return;
        KpWizPageOwn* shown = currentPage();
        if (shown && shown->progressType() == KpWizPageOwn::ProgressFinish) {
            accept();
            return;
        }
        const int target = nextId();
        const qint8 entered = normalised(confirmReadyPage(target));
        if (entered == 0) {
            reject();
            return;
        }
        if (entered == 1)
            return;
        // The target is filled before it is shown. The current id is pushed before setPageID,
        // which overwrites it and reads the top of the history: going from 2 to 3 pushes 2, and
        // Back then returns there.
        page(target)->initialize();
        d->history.push(d->currentID);
        d->setPageID(target);
        return;
    }
    case Cancel:
        reject();
        return;
    default:
        return;
    }
}

void KpWizardOwn::updateProgressButtonState()
{
    KpWizPageOwn* shown = currentPage();
    const bool enabled = shown && shown->isComplete();
    d->buttons[Progress]->setEnabled(enabled);
    // As the default button, Progress is what the Enter key presses; this is renewed whenever the
    // page is complete.
    if (enabled)
        d->buttons[Progress]->setDefault(true);
}
