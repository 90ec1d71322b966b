#ifndef KPCDBURNRUN_H
#define KPCDBURNRUN_H

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <functional>

class KpCDBurner;
class KpCheckBox;
class KpInfoWindow;
class KpProgressDisplay;
class QComboBox;
class QFrame;
class QLabel;
class QObject;
class QProgressBar;
class QPushButton;
class QWidget;

// The steps of a disc run that both CD wizards take alike: connecting the burner to the
// wizard's progress slots, asking for the image file, asking for a blank disc, running one
// build or burn in a KpCDBurnThread, and the boxes of the run.
class KpCDBurnRun
{
    Q_DECLARE_TR_FUNCTIONS(KpCDBurnRun)
public:
    // The burner's percentages to the bar, its other signals to the receiver's slots of the same
    // names (where the receiver has them); each connection is made once only.
    static void connectBurner(KpCDBurner* burner, QObject* receiver, QProgressBar* bar);

    // The save dialog for the image file, opened at `path`; empty when it was cancelled.
    static QString askImageFileName(const QString& path);
    using FileNameAsker = std::function<QString(const QString& path)>;
    // Replaces the dialog (tests); an empty function restores it.
    static void setFileNameAsker(FileNameAsker asker);

    // The blank-disc question: the DVD note first for an image above 650000000 bytes.
    static void askForMedium(qint64 imageBytes);
    // "CD" up to 650000000 bytes, "DVD" above.
    static QString medium(qint64 imageBytes);

    // Builds the image of the folder (burn false) or burns the image (burn true) in a worker
    // thread while the GUI keeps processing events; true when the burner succeeded.
    static bool runBuild(KpCDBurner* burner, const QString& folder, const QString& imagePath);
    static bool runBurn(KpCDBurner* burner, const QString& imagePath);

    // The closing text of a CD order: with an image path it asks the customer to write the
    // image, else it thanks for the disc; the address (markup allowed) says where to send it.
    // The classic wizard's English image sentence ends with a full stop.
    // The burn page's label and bar before the first step: what is being done, and a bar that
    // says what its number counts (both wizards).
    static void startDisplay(QLabel* label, QProgressBar* bar);
    static QString finalText(const QString& imagePath, const QString& address, bool classic);

    // ---- the burner selection -------------------------------------------------------------------
    struct SelectBurnerScreen
    {
        QComboBox* writers = nullptr;     // "selectBurnerCombo", the registered burners
        KpCheckBox* terms = nullptr;      // "terms", null without confirmation
        QPushButton* showTerms = nullptr; // "showagb", null without confirmation
    };
    // Lays out the burner selection in the frame: the explanation, the burner choice and, with
    // withTerms, the confirmation of the terms with the button that shows them (in the window
    // of termsWindow(termsParent)).
    static SelectBurnerScreen fillSelectBurnerScreen(QFrame* frame, bool withTerms, QWidget* termsParent);
    // The explanation of the burner selection names the image file the order will be written
    // to (a second order of the day gets a name of its own beside the first).
    static void showImageName(QWidget* screen, const QString& fileName);
    // The terms window: a child of the parent, or one kept for the whole program without one.
    static KpInfoWindow* termsWindow(QWidget* parent);

    // ---- progress --------------------------------------------------------------------------------
    // IsoFailed: the image was not written (the bar back to nothing).
    enum Step { IsoBegin, IsoEnd, IsoFailed, Indeterminate, Begin, SendOPC, StartWrite, EndWrite, CloseSession,
                Finalize, Finished };
    // What a progress signal of the burner shows: the text and the bar.  The classic wizard
    // names the image "DMG-Image" where the pages say "DMG".
    static void showStep(KpProgressDisplay* display, Step step, bool classic);

    // ---- boxes --------------------------------------------------------------------------------
    // After a failed image: when the disc of the image's folder has too little room for an
    // image of the order folder, the box says so (how much is needed, how much is free, which
    // folder) and what to do, and true is answered; otherwise nothing is shown.
    static bool tellWhenTheImageDoesNotFit(const QString& orderFolder, const QString& imagePath);
    // "Writing diskimage failed." naming the kept order folder.
    static void imageFailed(const QString& keptFolder, const QString& informativeGerman);
    // "Writing of data to the medium failed." naming the kept image.
    static void burnFailed(const QString& imagePath, const QString& informativeGerman);
    // No drive that can write the disc: the image is saved under its path.
    static void noWriter(const QString& imagePath);
};

#endif // KPCDBURNRUN_H
