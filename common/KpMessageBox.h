#ifndef KPMESSAGEBOX_H
#define KPMESSAGEBOX_H

#include <QtWidgets/QMessageBox>

#include <functional>

#include "KpMessageText.h"

class QAbstractButton;
class QResizeEvent;
class QShowEvent;

namespace KpPLUGIN {

// The modal message box of all subsystems: no title, the active window as parent, at least
// 450 pixels wide. In server mode (the program serves the core API and never waits for a
// user) every box closes itself 50 ms after it is shown and answers 1 (QDialog::Accepted),
// which is no button's value: callers must read it as "not confirmed".
//
// The text and the informative text are shown in the form their message has (KpMessageText):
// a message filled from a plain text is shown as plain text whatever its values hold.
//
// This class is compiled into the main library and into the editor plug-in. What it cannot
// reach directly in both (server-mode flag, bilingual texts, the problem report) is handed
// in through the hooks below by the library that uses it.
class KpMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    KpMessageBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                 const KpMessageText& informativeText, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton defaultButton);
    ~KpMessageBox() override;

    // The texts in the form of their message.
    void setText(const KpMessageText& text);
    void setInformativeText(const KpMessageText& text);
    // The informative text in the form it is shown.
    KpMessageText informativeMessage() const;

    // Builds a box, runs it modally, destroys it; answers the StandardButton pressed (or 1
    // in server mode).
    static int msgBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                      const KpMessageText& informativeText, QMessageBox::StandardButtons buttons,
                      QMessageBox::StandardButton defaultButton);
    // The same with details (machine paths and the like) that the box shows only when asked
    // ("Show Details..."); none when empty.
    static int msgBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                      const KpMessageText& informativeText, QMessageBox::StandardButtons buttons,
                      QMessageBox::StandardButton defaultButton, const QString& detailedText);

    // An error message with the buttons "Open Error Report Assistant" (Open, the default)
    // and Cancel. Open starts the problem report through the bug-report hook (nothing when
    // none is set, e.g. before the main window exists).
    static int errorBox(const QMessageBox::Icon& icon, const KpMessageText& text,
                        const KpMessageText& informativeText);

    // True while the program runs in server mode.
    static bool inDeamonMode();
    // Whether a box shown now waits for an answer: always outside server mode; in server mode
    // at the customer's own input or over a dialog the customer works in, never in a request
    // of the core API.
    static bool boxesWaitNow();
    // A box that answers a click of the user at the window (no request of the core API opens
    // it): someone is there to answer it, so it is shown and waited for in server mode too.
    // A box shown while the program handles the customer's own click or key waits without it
    // (KpCustomersInput); this is for work that a click started and that goes on later.
    void setAskedInServerMode(bool asked) { myAskedInServerMode = asked; }

    // --- hooks set by the library that uses the box ---------------------------------------
    // Server mode: a fixed flag, or a query (the query wins when set).
    static void setDaemonMode(bool on);
    static void setDaemonModeQuery(std::function<bool()> query);
    // Picks the English or the German text (the German marked by a leading "@"). Without a
    // translator the English text is shown.
    static void setTranslator(std::function<QString(const QString&, const QString&)> translator);
    static QString translate(const QString& english, const QString& german);
    // Opens the problem-report assistant (the main window's bug report).
    static void setBugReportHandler(std::function<void()> handler);

    // --- test answer policy -----------------------------------------------------------------
    // When a policy is set, every box that is shown (outside server mode) asks it which
    // button to press, right after it appeared; the modal loop then ends as if the user had
    // clicked that button. A null answer presses Escape. Tests drive modal boxes with it.
    using AnswerPolicy = std::function<QAbstractButton*(KpMessageBox* box)>;
    static void setAnswerPolicy(AnswerPolicy policy); // empty: the user answers
    static bool hasAnswerPolicy();
    // Convenience policies: press this standard button (Escape when the box lacks it), or
    // the first button whose text is `text` (Escape when none).
    static void answerWith(QMessageBox::StandardButton button);
    static void answerWithText(const QString& text);
    // With a policy set, boxes are answered without being shown (no window, no modal loop):
    // for the fuzzing harnesses, which meet a box on most inputs.
    static void setAnswerUnshown(bool on);

public slots:
    virtual int exec() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void answerByPolicy();

private:
    // In server mode, a box nobody waits for closes by itself shortly after it is shown.
    bool closesByItself() const;

    Qt::TextFormat myInformativeFormat = Qt::PlainText;
    bool myAskedInServerMode = false;
};

} // namespace KpPLUGIN

#endif // KPMESSAGEBOX_H
