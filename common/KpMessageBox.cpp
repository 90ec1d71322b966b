#include "KpMessageBox.h"

#include "KpCustomersInput.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

namespace KpPLUGIN {

namespace {

struct Hooks
{
    bool daemonMode = false;
    std::function<bool()> daemonQuery;
    std::function<QString(const QString&, const QString&)> translator;
    std::function<void()> bugReport;
    KpMessageBox::AnswerPolicy answerPolicy;
    bool answerUnshown = false;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

// The button Escape presses, found as the box finds it when it is shown: the one set, Cancel,
// the only button, the only one that rejects, or the only one that says no.
QAbstractButton* escapeButtonOf(const QMessageBox* box)
{
    if (QAbstractButton* set = box->escapeButton())
        return set;
    if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
        return cancel;
    const QList<QAbstractButton*> all = box->buttons();
    if (all.size() == 1)
        return all.first();
    for (QMessageBox::ButtonRole role : { QMessageBox::RejectRole, QMessageBox::NoRole }) {
        QAbstractButton* found = nullptr;
        int count = 0;
        for (QAbstractButton* b : all) {
            if (box->buttonRole(b) == role) {
                found = b;
                ++count;
            }
        }
        if (count == 1)
            return found;
    }
    return nullptr;
}

// A dialog other than a message box or a progress display is open and waits for the
// customer's answer.
bool aDialogWaitsForTheCustomer(const QWidget* box = nullptr)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window != box && window->isVisible() && window->isModal()
            && !qobject_cast<const QMessageBox*>(window)
            && !qobject_cast<const QProgressDialog*>(window))
            return true;
    }
    return false;
}

const int serverModeCloseDelayMs = 50;
const int boxMinimumWidth = 450;

} // namespace

KpMessageBox::KpMessageBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                           const KpMessageText& informativeText, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton)
    : QMessageBox(icon, QString(), QString(), buttons, QApplication::activeWindow(),
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QString());
    setText(text);
    setInformativeText(informativeText);
    if (defaultButton != QMessageBox::NoButton)
        setDefaultButton(defaultButton);
}

void KpMessageBox::setText(const KpMessageText& text)
{
    // The format first: the toolkit decides on word wrapping when the text is set.
    QMessageBox::setTextFormat(text.isRich() ? Qt::RichText : Qt::PlainText);
    QMessageBox::setText(text.text());
    if (QLabel* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(myInformativeFormat);
}

void KpMessageBox::setInformativeText(const KpMessageText& text)
{
    myInformativeFormat = text.isRich() ? Qt::RichText : Qt::PlainText;
    QMessageBox::setInformativeText(text.text());
    if (QLabel* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(myInformativeFormat);
}

KpMessageText KpMessageBox::informativeMessage() const
{
    return myInformativeFormat == Qt::RichText ? KpMessageText::rich(informativeText())
                                               : KpMessageText::plain(informativeText());
}

KpMessageBox::~KpMessageBox() = default;

int KpMessageBox::msgBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                         const KpMessageText& informativeText, QMessageBox::StandardButtons buttons,
                         QMessageBox::StandardButton defaultButton)
{
    return msgBox(icon, text, informativeText, buttons, defaultButton, QString());
}

int KpMessageBox::msgBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                         const KpMessageText& informativeText, QMessageBox::StandardButtons buttons,
                         QMessageBox::StandardButton defaultButton, const QString& detailedText)
{
    KpMessageBox* box = new KpMessageBox(icon, text, informativeText, buttons, defaultButton);
    if (!detailedText.isEmpty())
        box->setDetailedText(detailedText);
    const int result = box->exec();
    delete box;
    return result;
}

int KpMessageBox::errorBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                           const KpMessageText& informativeText)
{
    KpMessageBox* box = new KpMessageBox(icon, text, informativeText,
                                         QMessageBox::Open | QMessageBox::Cancel,
                                         QMessageBox::Open);
    QAbstractButton* openButton = box->button(QMessageBox::Open);
    if (openButton)
        openButton->setText(translate(tr("Open Error Report Assistant"),
                                      tr("@Fehler-Assistent Öffnen")));
    const int result = box->exec();
    if (openButton && box->clickedButton() == openButton) {
        if (hooks().bugReport)
            hooks().bugReport();
        else
            qWarning() << "KpMessageBox::errorBox --- WARNING: no problem report available yet.";
    }
    delete box;
    return result;
}

int KpMessageBox::exec()
{
    if (hooks().answerUnshown && hooks().answerPolicy && !closesByItself()) {
        // The button is pressed on the hidden box; it ends as if it had been shown.
        setResult(0);
        QAbstractButton* choice = hooks().answerPolicy(this);
        if (!choice || !buttons().contains(choice))
            choice = escapeButtonOf(this);
        if (choice)
            choice->click();
        else
            reject();
        return result();
    }
    return QDialog::exec();
}

bool KpMessageBox::closesByItself() const
{
    // In server mode nobody waits for a box, unless it answers the customer's own click or key
    // at the window, or a dialog the customer works in waits below it (an order wizard whose
    // sending reports back later): then the customer is there and the box waits like any
    // other. A box of a core-API request never waits: its caller waits for the answer.
    return inDeamonMode() && !myAskedInServerMode && !KpCustomersInput::active()
           && (KpCustomersInput::servingRequest() || !aDialogWaitsForTheCustomer(this));
}

bool KpMessageBox::boxesWaitNow()
{
    return !inDeamonMode() || KpCustomersInput::active()
           || (!KpCustomersInput::servingRequest() && aDialogWaitsForTheCustomer());
}

bool KpMessageBox::inDeamonMode()
{
    if (hooks().daemonQuery)
        return hooks().daemonQuery();
    return hooks().daemonMode;
}

void KpMessageBox::setDaemonMode(bool on)
{
    hooks().daemonMode = on;
}

void KpMessageBox::setDaemonModeQuery(std::function<bool()> query)
{
    hooks().daemonQuery = std::move(query);
}

void KpMessageBox::setTranslator(std::function<QString(const QString&, const QString&)> translator)
{
    hooks().translator = std::move(translator);
}

QString KpMessageBox::translate(const QString& english, const QString& german)
{
    if (hooks().translator)
        return hooks().translator(english, german);
    return english;
}

void KpMessageBox::setBugReportHandler(std::function<void()> handler)
{
    hooks().bugReport = std::move(handler);
}

void KpMessageBox::setAnswerPolicy(AnswerPolicy policy)
{
    hooks().answerPolicy = std::move(policy);
}

bool KpMessageBox::hasAnswerPolicy()
{
    return bool(hooks().answerPolicy);
}

void KpMessageBox::answerWith(QMessageBox::StandardButton button)
{
    setAnswerPolicy([button](KpMessageBox* box) -> QAbstractButton* {
        return box->button(button);
    });
}

void KpMessageBox::answerWithText(const QString& text)
{
    setAnswerPolicy([text](KpMessageBox* box) -> QAbstractButton* {
        const QList<QAbstractButton*> all = box->buttons();
        for (QAbstractButton* b : all) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    });
}

void KpMessageBox::setAnswerUnshown(bool on)
{
    hooks().answerUnshown = on;
}

void KpMessageBox::resizeEvent(QResizeEvent*)
{
    setMinimumWidth(boxMinimumWidth);
}

void KpMessageBox::showEvent(QShowEvent* event)
{
    if (closesByItself()) {
        // No user is waiting: close again shortly, answering "accepted" (no button).
        QTimer::singleShot(serverModeCloseDelayMs, this, &QDialog::accept);
        return;
    }
    QMessageBox::showEvent(event);
    if (hooks().answerPolicy)
        QMetaObject::invokeMethod(this, "answerByPolicy", Qt::QueuedConnection);
}

void KpMessageBox::answerByPolicy()
{
    if (!isVisible() || !hooks().answerPolicy)
        return;
    QAbstractButton* choice = hooks().answerPolicy(this);
    if (choice && buttons().contains(choice)) {
        choice->click();
        return;
    }
    // Like the user pressing Escape: the escape button, or a plain reject.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &escape);
    if (isVisible())
        reject();
}

} // namespace KpPLUGIN
