#ifndef KPBUGREPORTASSISTANT_H
#define KPBUGREPORTASSISTANT_H

#include "KpWizardCompat.h"

#include <QDomDocument>
#include <QMap>
#include <QString>

#include <functional>

class Contact;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPrinter;
class QTextEdit;
class TextVar;

// The problem-report assistant: general questions, a classification that chooses the question
// pages, automatic facts about the installation, the customer's contact data and an HTML
// report the customer checks and prints or saves (the program never sends it).  One instance
// per process; every request runs the same dialog again, keeping the answers.
//
// The automatic answers never hold the proxy password or user name (only whether they are
// set) nor a user:password part of a service address, and their values are escaped.
class KpBugReportAssistant : public KpWizardCompat
{
    Q_OBJECT
public:
    enum BugCategory {
        NetXmission = 1,
        CDBurning = 2,
        ImageDisplay = 4,
        DiaShow = 8,
        OrderView = 16,
        ImageManipulation = 32,
        AlbumAdmin = 128,
        ProgramCrash = 256,
        Unspecific = 8192
    };
    // Class key (the check box's object name) -> bit; filled by the classification page.
    static QMap<QString, int> bugCategory;

    explicit KpBugReportAssistant(QWidget* parent = nullptr, const char* name = nullptr);
    ~KpBugReportAssistant() override;

    bool appropriate(QWidget* page) const override;
    virtual bool allAnswersValid(QWidget* page) const;
    // The report as HTML (collects the answers first).
    virtual QString html();
    virtual void createPages();
    virtual void addIntroPage();
    virtual void addGeneralPage();
    virtual void addClassificationPage();
    virtual void addDetailsPage();
    virtual void addNetworkPage();
    virtual void addCDBurnerPage();
    virtual void addProgramCrashPage();
    virtual void addImageDisplayPage();
    virtual void addDiaShowPage();
    virtual void addShoppingCartPage();
    virtual void addImageManipPage();
    virtual void addAlbumPage();
    virtual void addSystemPage();
    virtual void addConfigPage();
    virtual void addContactPage();
    virtual void addSubmissionPage();
    // Rebuilds the report document from every questionnaire item.
    virtual void collectReport();

    QString proxyTip() const;
    // One labelled field of the contact form.
    static QLineEdit* labeledLineEdit(QWidget* parent, const QString& label, const QString& mark,
                                      QGridLayout* grid, int row, int column, int lastColumn);
    // The configured maximum of problem classes; 3 when none is configured.
    static int maxCategories();
    // The markup of the automatic answers.
    static QString systemAnswer();
    static QString configAnswer();

    const QDomDocument& reportDocument() const { return report; }
    Contact* contactRecord() const { return contact; }
    TextVar* emailRepeatValue() const { return emailRepeat; }
    int categoryBits() const { return categories; }
    bool isClassificationValid() const { return classificationValid; }
    bool isReportSubmitted() const { return reportSubmitted; }
    // The HTML shown on the submission page the last time it was entered.
    QString shownReport() const { return myShownReport; }

    QWidget* classificationPage() const { return myClassification; }
    QWidget* contactPage() const { return myContact; }
    QWidget* submissionPage() const { return mySubmission; }
    QWidget* systemPage() const { return mySystem; }

    // ---- seams for the modal dialogs ---------------------------------------------------------
    // Chooses the printer (true: print); empty: the platform's print dialog.
    using PrinterChooser = std::function<bool(QPrinter& printer)>;
    static void setPrinterChooser(PrinterChooser chooser);
    // The file to save to (empty: cancelled); empty function: the platform's save dialog.
    using SaveFileNameProvider =
        std::function<QString(const QString& suggestedName, const QString& filter)>;
    static void setSaveFileNameProvider(SaveFileNameProvider provider);

public slots:
    void showPage(QWidget* page) override;

protected slots:
    virtual void validateContact(const QString& text);
    virtual void validateQuestions();
    virtual void noteClassification(bool on);
    virtual void submitButtonPrint();
    virtual void submitButtonSave();

private:
    void keepOneSize();
    QWidget* newPage(const char* suffix);
    QString pageTitle(const QString& english, const QString& german) const;
    QTextEdit* reportView() const;

    QWidget* myClassification = nullptr;
    QWidget* myGeneral = nullptr;
    QWidget* myDetails = nullptr;
    QWidget* mySystem = nullptr;
    QWidget* myConfig = nullptr;
    QWidget* myContact = nullptr;
    QWidget* myNetwork = nullptr;
    QWidget* myBurner = nullptr;
    QWidget* mySubmission = nullptr;
    QWidget* myCrash = nullptr;
    QWidget* myFullScreen = nullptr;
    QWidget* myDiaShow = nullptr;
    QWidget* myCart = nullptr;
    QWidget* myManip = nullptr;
    QWidget* myAlbum = nullptr;

    QDomDocument report;
    Contact* contact;
    TextVar* emailRepeat;
    int categories = 0;
    bool classificationValid = false;
    bool reportSubmitted = false;
    QList<QCheckBox*> classificationBoxes;
    QString myShownReport;
};

#endif
