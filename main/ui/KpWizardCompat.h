#ifndef KPWIZARDCOMPAT_H
#define KPWIZARDCOMPAT_H

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

// The page-by-page dialog of the classic order wizards and the problem-report assistant: a
// title row, the pages in a stack and the buttons Help, Back, Next, Finish and Cancel.
//
// How it moves:
// - every page keeps its own Back, Next, Finish and Help flags (Back, Next and Help on, Finish
//   off when added); they apply whenever the page is shown;
// - next() and back() skip the pages for which appropriate() answers false, in both
//   directions;
// - Back is enabled only with its flag and an appropriate page before the current one; Next
//   only with its flag and an appropriate page after it; Finish shows only on pages with its
//   flag and accepts the dialog; Cancel rejects it; the Help button is never shown;
// - layOutTitleRow() runs on every page change with an emptied title row; the widgets a
//   subclass leaves out of the row are hidden.
// Subclasses override showPage(), next(), back(), appropriate() and layOutTitleRow(); an
// override of showPage() must end in KpWizardCompat::showPage().
class KpWizardCompat : public QDialog
{
    Q_OBJECT
public:
    enum WizardButton { BackButton, NextButton, FinishButton, CancelButton, HelpButton };

    explicit KpWizardCompat(QWidget* parent = nullptr, const char* name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KpWizardCompat() override;

    // ---- pages ------------------------------------------------------------------------------
    // Adds the page at the end with its title; a null page is ignored.
    virtual void addPage(QWidget* page, const QString& title);
    void insertPage(QWidget* page, const QString& title, int index);
    // Takes the page out of the wizard (it is not deleted).
    void removePage(QWidget* page);
    QWidget* page(int index) const;
    int pageCount() const;
    // -1 for a page not in the wizard.
    int indexOf(QWidget* page) const;
    QWidget* currentPage() const;
    QString title(QWidget* page) const;
    void setTitle(QWidget* page, const QString& title);

    // Whether next() and back() may stop at the page; the base answers the page's own flag
    // (true unless setAppropriate said otherwise).
    virtual bool appropriate(QWidget* page) const;
    void setAppropriate(QWidget* page, bool appropriate);

    // ---- page flags ---------------------------------------------------------------------
    void setBackEnabled(QWidget* page, bool enabled);
    void setNextEnabled(QWidget* page, bool enabled);
    void setFinishEnabled(QWidget* page, bool enabled);
    void setHelpEnabled(QWidget* page, bool enabled);

    // ---- buttons ----------------------------------------------------------------------------
    QPushButton* backButton() const { return myBack; }
    QPushButton* nextButton() const { return myNext; }
    QPushButton* finishButton() const { return myFinish; }
    QPushButton* cancelButton() const { return myCancel; }
    QPushButton* helpButton() const { return myHelp; }
    QPushButton* button(int which) const;

    // The label the base layOutTitleRow shows the title in.
    QLabel* titleLabel() const { return myTitleLabel; }

    void setVisible(bool visible) override;

public slots:
    virtual void showPage(QWidget* page);
    virtual void next();
    virtual void back();
    virtual void help();

signals:
    // A page was shown; its title.
    void selected(const QString& title);
    void helpClicked();

protected:
    // Lays out the title row for the page's title; the base shows the title in a label.
    virtual void layOutTitleRow(QHBoxLayout* row, const QString& title);
    // Sets the buttons from the current page's flags and position.
    void updateButtons();

private:
    struct Page
    {
        QWidget* widget = nullptr;
        QString title;
        bool appropriate = true;
        bool backEnabled = true;
        bool nextEnabled = true;
        bool finishEnabled = false;
        bool helpEnabled = true;
    };
    Page* pageOf(QWidget* widget);
    const Page* pageOf(QWidget* widget) const;
    // The index of the nearest appropriate page after (step 1) or before (step -1) the
    // current one; -1 when there is none.
    int neighbour(int step) const;
    void relayOutTitleRow(const QString& title);

    QList<Page> myPages;
    QPointer<QWidget> myCurrent;
    QHBoxLayout* myTitleRow;
    QStackedWidget* myStack;
    QLabel* myTitleLabel;
    QPushButton* myBack;
    QPushButton* myNext;
    QPushButton* myFinish;
    QPushButton* myCancel;
    QPushButton* myHelp;
};

#endif // KPWIZARDCOMPAT_H
