#ifndef KPWIZARDOWN_H
#define KPWIZARDOWN_H

#include <QtWidgets/QDialog>

class KpWizPageOwn;
class KpWizardOwnPrivate;
class QPushButton;

// The program's own small wizard: a modal dialog showing one page at a time above a row of
// Back, Progress and Cancel.  Pages get ids in the order they are added (1, 2, ...; 0 is no
// page); nextId() decides where Progress goes.  Moving forward is a handshake: the page left
// answers validate(), the page entered confirmReady(), each 0 (reject), 1 (stay) or 2 (go on).
// A history of the pages left drives Back, which is closed over commit pages.
class KpWizardOwn : public QDialog
{
    Q_OBJECT
public:
    enum ButtonType { Back = 0, Progress = 1, Cancel = 2 };
    enum ButtonTextType { BackText = 0, ContinueText = 1, CommitText = 2, FinishText = 3, CancelText = 4 };

    explicit KpWizardOwn(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KpWizardOwn() override;

    // The page's id; 0 for a null page.  The first page added is shown at once.
    int addPage(KpWizPageOwn* page);
    KpWizPageOwn* page(int id) const;
    int currentId() const;
    KpWizPageOwn* currentPage() const;
    int id(KpWizPageOwn* page) const;
    int pageCount() const;
    QPushButton* button(ButtonType which) const;
    // Back and Cancel change at once; continue, commit and finish are the Progress texts of
    // the three progress types, used from the next change of page on.
    void setButtonText(ButtonTextType which, const QString& text);
    QString progressButtonText(int progressType) const;

    // The id Progress goes to: the next one, at most the number of pages.
    virtual int nextId() const;
    // Runs the wizard: 0 at once when the first page's confirmReady is not 2 (or there is no
    // page); otherwise the result of the modal loop.
    virtual int exec() override;
    // confirmReady of the page of that id; 1 (stay) when there is none.
    virtual qint8 confirmReadyPage(int id);
    // validate of the shown page; 1 when none is shown.
    virtual qint8 validateCurrentPage();

    // Every answer other than 0 and 1 acts as 2.
    static qint8 normalised(qint8 answer) { return answer == 0 || answer == 1 ? answer : 2; }

public slots:
    // 0 goes back, 1 forward, 2 rejects; pages call it to act as if a button was pressed.
    void onButtonClicked(int button);
    // Progress is enabled while a page is shown and complete (and is then the default button).
    virtual void updateProgressButtonState();

private:
    friend class KpWizardOwnPrivate;
    KpWizardOwnPrivate* d;
};

#endif // KPWIZARDOWN_H
