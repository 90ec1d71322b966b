/*
 * Shows one page of a list at a time and derives the title row and buttons from it. myPages holds
 * the titles and flags in the same order as the widgets in myStack, and myCurrent points to the
 * page shown. The buttons call the virtual slots next() and back(), which find a page with
 * neighbour() and hand it to showPage(); that rebuilds the title row, refreshes the buttons and
 * emits selected(). Until a page has been shown there is no current one, which setVisible() makes
 * up for when the dialog opens.
 */
#include "KpWizardCompat.h"

#include "KpTR.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

KpWizardCompat::KpWizardCompat(QWidget* parent, const char* name, bool modal,
                               Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);

    auto* layout = new QVBoxLayout(this);
    myTitleRow = new QHBoxLayout;
    layout->addLayout(myTitleRow);
    myTitleLabel = new QLabel(this);
    myTitleLabel->setObjectName(QStringLiteral("title label"));
    myStack = new QStackedWidget(this);
    myStack->setObjectName(QStringLiteral("wizard pages"));
    layout->addWidget(myStack, 1);

    auto* buttons = new QHBoxLayout;
    myHelp = new QPushButton(KpTR::TRANSLATE(tr("Help"), tr("@Hilfe")), this);
    myBack = new QPushButton(KpTR::TRANSLATE(tr("Back"), tr("@Zurück")), this);
    myNext = new QPushButton(KpTR::TRANSLATE(tr("Next"), tr("@Weiter")), this);
    myFinish = new QPushButton(KpTR::TRANSLATE(tr("Finish"), tr("@Fertig")), this);
    myCancel = new QPushButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), this);
    myHelp->setObjectName(QStringLiteral("help"));
    myBack->setObjectName(QStringLiteral("back"));
    myNext->setObjectName(QStringLiteral("next"));
    myFinish->setObjectName(QStringLiteral("finish"));
    myCancel->setObjectName(QStringLiteral("cancel"));
    // QDialog moves the default to a focused auto-default button; with that off, Enter keeps
    // meaning Next even while Back or Cancel has the focus.
    for (QPushButton* b : {myHelp, myBack, myNext, myFinish, myCancel})
        b->setAutoDefault(false);
    myNext->setDefault(true);
    buttons->addWidget(myHelp);
    buttons->addStretch(1);
    buttons->addWidget(myBack);
    buttons->addWidget(myNext);
    buttons->addWidget(myFinish);
    buttons->addWidget(myCancel);
    layout->addLayout(buttons);
    myHelp->hide();
    myFinish->hide();

    // Through the virtual slots, so that the subclasses' navigation runs.
    connect(myBack, SIGNAL(clicked()), this, SLOT(back()));
    connect(myNext, SIGNAL(clicked()), this, SLOT(next()));
    connect(myHelp, SIGNAL(clicked()), this, SLOT(help()));
    connect(myFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(myCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

KpWizardCompat::~KpWizardCompat() = default;

// ---------------------------------------------------------------------------------------------
// pages

void KpWizardCompat::addPage(QWidget* page, const QString& title)
{
    insertPage(page, title, -1);
}

void KpWizardCompat::insertPage(QWidget* page, const QString& title, int index)
{
    // A page already in the wizard is ignored too: lookups go by widget and would find only the
    // first of two entries.
    if (!page || pageOf(page))
        return;
    Page entry;
    entry.widget = page;
    entry.title = title;
    // The -1 from addPage() and an index past the end both append. List and stack then use the
    // same index, which keeps their orders equal.
    if (index < 0 || index > myPages.size())
        index = myPages.size();
    myPages.insert(index, entry);
    myStack->insertWidget(index, page);
    updateButtons();
}

void KpWizardCompat::removePage(QWidget* page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    // Asked before the entry goes, because currentPage() answers null for a widget no longer in
    // myPages.
    const bool wasCurrent = currentPage() == page;
    myPages.removeAt(index);
    myStack->removeWidget(page);
    if (wasCurrent)
        myCurrent = nullptr;
    // The page that moved into the gap is shown, or else the new last one: of three pages,
    // removing the shown one at index 2 gives qMin(2, 1) and shows index 1. appropriate() is not
    // asked here.
    if (wasCurrent && !myPages.isEmpty())
        showPage(myPages.value(qMin(index, myPages.size() - 1)).widget);
    else
        updateButtons();
}

QWidget* KpWizardCompat::page(int index) const
{
    return index >= 0 && index < myPages.size() ? myPages.at(index).widget : nullptr;
}

int KpWizardCompat::pageCount() const
{
    return myPages.size();
}

int KpWizardCompat::indexOf(QWidget* page) const
{
    for (int i = 0; i < myPages.size(); ++i)
        if (myPages.at(i).widget == page)
            return i;
    return -1;
}

QWidget* KpWizardCompat::currentPage() const
{
    // The QPointer turns null when the page widget is destroyed; the lookup also rejects a widget
    // that has left the list.
    QWidget* shown = myCurrent.data();
    return indexOf(shown) >= 0 ? shown : nullptr;
}

QString KpWizardCompat::title(QWidget* page) const
{
    const Page* entry = pageOf(page);
    return entry ? entry->title : QString();
}

void KpWizardCompat::setTitle(QWidget* page, const QString& title)
{
    if (Page* entry = pageOf(page)) {
        entry->title = title;
        if (page == currentPage())
            relayOutTitleRow(title);
    }
}

bool KpWizardCompat::appropriate(QWidget* page) const
{
    const Page* entry = pageOf(page);
    return entry ? entry->appropriate : false;
}

void KpWizardCompat::setAppropriate(QWidget* page, bool appropriate)
{
    if (Page* entry = pageOf(page)) {
        entry->appropriate = appropriate;
        // Refreshed whichever page changed, since a neighbour's flag decides whether the current
        // page's Back and Next are enabled.
        updateButtons();
    }
}

KpWizardCompat::Page* KpWizardCompat::pageOf(QWidget* widget)
{
    for (Page& entry : myPages)
        if (entry.widget == widget)
            return &entry;
    return nullptr;
}

const KpWizardCompat::Page* KpWizardCompat::pageOf(QWidget* widget) const
{
    for (const Page& entry : myPages)
        if (entry.widget == widget)
            return &entry;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// flags and buttons

void KpWizardCompat::setBackEnabled(QWidget* page, bool enabled)
{
    if (Page* entry = pageOf(page)) {
        entry->backEnabled = enabled;
        // For a page not shown the flag is only stored; showPage() applies it later.
        if (page == currentPage())
            updateButtons();
    }
}

void KpWizardCompat::setNextEnabled(QWidget* page, bool enabled)
{
    if (Page* entry = pageOf(page)) {
        entry->nextEnabled = enabled;
        if (page == currentPage())
            updateButtons();
    }
}

void KpWizardCompat::setFinishEnabled(QWidget* page, bool enabled)
{
    if (Page* entry = pageOf(page)) {
        entry->finishEnabled = enabled;
        if (page == currentPage())
            updateButtons();
    }
}

void KpWizardCompat::setHelpEnabled(QWidget* page, bool enabled)
{
    if (Page* entry = pageOf(page)) {
        entry->helpEnabled = enabled;
        if (page == currentPage())
            updateButtons();
    }
}

QPushButton* KpWizardCompat::button(int which) const
{
    switch (which) {
    case BackButton:
        return myBack;
    case NextButton:
        return myNext;
    case FinishButton:
        return myFinish;
    case CancelButton:
        return myCancel;
    case HelpButton:
        return myHelp;
    default:
        return nullptr;
    }
}

int KpWizardCompat::neighbour(int step) const
{
    const int current = indexOf(currentPage());
    if (current < 0)
        return -1;
    // With page 0 current and page 1 not appropriate, step 1 skips to page 2, while step -1 ends
    // at once with -1. The step must not be 0, or the loop would stay on one page.
    for (int i = current + step; i >= 0 && i < myPages.size(); i += step)
        if (appropriate(myPages.at(i).widget))
            return i;
    return -1;
}

void KpWizardCompat::updateButtons()
{
    const Page* entry = pageOf(currentPage());
    if (!entry) {
        myBack->setEnabled(false);
        myNext->setEnabled(false);
        myFinish->setEnabled(false);
        myFinish->hide();
        myHelp->hide();
        return;
    }
    // Worked out only when this runs: a subclass whose appropriate() changes its answer has to
    // call updateButtons() for Back and Next to follow.
    myBack->setEnabled(entry->backEnabled && neighbour(-1) >= 0);
    myNext->setEnabled(entry->nextEnabled && neighbour(1) >= 0);
    myFinish->setEnabled(entry->finishEnabled);
    myFinish->setVisible(entry->finishEnabled);
    myHelp->setEnabled(entry->helpEnabled);
    myHelp->hide();
}

// ---------------------------------------------------------------------------------------------
// navigation

void KpWizardCompat::showPage(QWidget* page)
{
    if (indexOf(page) < 0)
        return;
    // Set first, because updateButtons() and an override of layOutTitleRow() that asks
    // currentPage() need the new page.
    myCurrent = page;
    myStack->setCurrentWidget(page);
    const QString pageTitle = title(page);
    relayOutTitleRow(pageTitle);
    updateButtons();
    emit selected(pageTitle);
}

void KpWizardCompat::next()
{
    // The page's Next flag is not checked here; it only disables the button, so a call from code
    // still moves on.
    const int index = neighbour(1);
    if (index >= 0)
        showPage(myPages.at(index).widget);
}

void KpWizardCompat::back()
{
    const int index = neighbour(-1);
    if (index >= 0)
        showPage(myPages.at(index).widget);
}

void KpWizardCompat::help()
{
    emit helpClicked();
}

void KpWizardCompat::setVisible(bool visible)
{
    // A page chosen beforehand or left from an earlier showing is kept; otherwise the first page
    // is taken without asking appropriate().
    if (visible && !currentPage() && !myPages.isEmpty())
        showPage(myPages.first().widget);
    QDialog::setVisible(visible);
}

// ---------------------------------------------------------------------------------------------
// title row

void KpWizardCompat::relayOutTitleRow(const QString& title)
{
    QList<QWidget*> before;
    // takeAt() hands over the layout item, and deleting it leaves its widget alive. The pointers
    // collected here are used again after layOutTitleRow(), so an override may leave a widget out
    // but must not delete it.
    while (QLayoutItem* item = myTitleRow->takeAt(0)) {
        if (QWidget* w = item->widget())
            before.append(w);
        delete item;
    }
    layOutTitleRow(myTitleRow, title);
    for (int i = 0; i < myTitleRow->count(); ++i) {
        // Widgets put back are shown because an earlier page may have hidden them. Widgets inside
        // a nested layout are not reached by these loops, so an override has to show and hide
        // those itself.
        if (QWidget* w = myTitleRow->itemAt(i)->widget()) {
            before.removeAll(w);
            w->show();
        }
    }
    for (QWidget* w : qAsConst(before))
        w->hide();
}

void KpWizardCompat::layOutTitleRow(QHBoxLayout* row, const QString& title)
{
    myTitleLabel->setText(title);
    row->addWidget(myTitleLabel, 1);
}
