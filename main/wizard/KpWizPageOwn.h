#ifndef KPWIZPAGEOWN_H
#define KPWIZPAGEOWN_H

#include <QtWidgets/QWidget>

class KpWizardOwn;

// A page of the wizard shell KpWizardOwn.  Leaving a page by Progress asks its validate(),
// entering one asks its confirmReady(); both answer 0 (abort the wizard), 1 (stay) or 2 (go on),
// and every other value acts as 2.
class KpWizPageOwn : public QWidget
{
    Q_OBJECT
public:
    // continue: an ordinary page; commit: the way back over it closes once it is left;
    // finish: Progress accepts the dialog.
    enum ProgressType { ProgressContinue = 0, ProgressCommit = 1, ProgressFinish = 2 };

    explicit KpWizPageOwn(QWidget* parent = nullptr);
    ~KpWizPageOwn() override;

    KpWizardOwn* wizard() const { return myWizard; }
    void setKpWizard(KpWizardOwn* wizard) { myWizard = wizard; }
    ProgressType progressType() const { return myProgressType; }
    void setProgressType(ProgressType type) { myProgressType = type; }

    // Progress is enabled only while this is true.
    virtual bool isComplete() const;
    // Asked when the user leaves the page by Progress.
    virtual qint8 validate();
    // Asked before the page is entered by Progress (and for the first page by exec).
    virtual qint8 confirmReady();
    // Each entry by Progress, after confirmReady answered 2 (first page: by exec).
    virtual void initialize();
    // On the page Back returns to, after it is shown.
    virtual void clear();
    // The Progress button's text while the page is shown.
    virtual QString progressButtonText() const;

signals:
    // The answer of isComplete() may have changed.
    void completeChanged();

private:
    KpWizardOwn* myWizard = nullptr;
    ProgressType myProgressType = ProgressContinue;
};

#endif // KPWIZPAGEOWN_H
