#ifndef KPPHOTOFUNFACTORY_H
#define KPPHOTOFUNFACTORY_H

#include "KpModeFactory.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtCore/QPointer>

#include <functional>

class QComboBox;
class QDialog;
class QImage;
class QListWidget;
class QPushButton;
class QToolButton;
class KpPhotoFunController;
class KpPhotoFunDisplay;

// Builds the photo-fun editor: the program mode "Fun", the dialog "theFunDialog" that the
// picture editor opens for one picture, and the two small dialogs for the text of a greeting
// card and the month of a calendar sheet with their font and colour choosers.
class KpPhotoFunFactory : public KpModeFactory
{
    Q_OBJECT
public:
    static KpPhotoFunFactory* instance();

    // The font and colour choosers; replaceable for tests.  The font chooser answers whether
    // a font was chosen; the colour chooser an invalid colour when none was.
    using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;
    using ColorChooser = std::function<QColor(const QColor& start, QWidget* parent)>;
    static void setChoosers(FontChooser fonts, ColorChooser colours);

    KpProgramMode* addMode() override;
    QWidget* createToolbar() override { return nullptr; }
    // The photo-fun dialog, built on first use.
    QDialog* addDialog();
    bool inDialog() const { return dialog != nullptr; }
    QImage* execDialog(QImage* photo);
    QWidget* createWidget(QWidget* parent);

    // The greeting-card text dialog: edits text, font, colour and alignment; the font is
    // limited to the maximum size when that is above 0.  True when accepted.
    bool createFreeTextDialog(QWidget* parent, QString& text, QFont& font, QColor& colour,
                              QString& alignment, int maxFontSize = -1);
    // The calendar dialog: edits month, year and the calendar font.
    void createCalendarDialog(QWidget* parent, int& month, int& year, QFont& font, int maxFontSize);
    QWidget* createOneButton(const QString& name, Qt::ArrowType arrow, QWidget* parent);

    KpPhotoFunController* controllerObject() const { return controller; }
    KpPhotoFunDisplay* displayWidget() const { return display; }

public slots:
    void createFontDialog();
    void createColorDialog();

private:
    KpPhotoFunFactory();
    QWidget* createTools(QWidget* parent);
    QWidget* createMainWidget(QWidget* parent);
    QWidget* createBottomTools(QWidget* parent);
    void createAllTools(QWidget* parent);
    void createEndButtons(QWidget* parent);
    void connectEverything();
    bool allButtonsTop() const;

    QPointer<QDialog> dialog;
    KpPhotoFunController* controller = nullptr;
    // The chooser's work: a copy that the small dialog takes over on OK.
    QFont editedFont;
    int maxFontSize = -1;
    QColor editedColour;
    QWidget* chooserParent = nullptr;

    QPushButton* portraitButton = nullptr;
    QPushButton* landscapeButton = nullptr;
    QWidget* zoomInButton = nullptr;
    QWidget* zoomOutButton = nullptr;
    QWidget* upButton = nullptr;
    QWidget* downButton = nullptr;
    QWidget* leftButton = nullptr;
    QWidget* rightButton = nullptr;
    QPushButton* textButton = nullptr;
    QPushButton* dateButton = nullptr;
    QComboBox* categoryBox = nullptr;
    QComboBox* typeBox = nullptr;
    QPushButton* greetingCardButton = nullptr;
    QPushButton* frameButton = nullptr;
    QPushButton* calendarButton = nullptr;
    QListWidget* templateView = nullptr;
    KpPhotoFunDisplay* display = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* acceptButton = nullptr;
    QPushButton* dismissButton = nullptr;
    bool buildingDialog = false;

    static FontChooser fontChooser;
    static ColorChooser colorChooser;
};

#endif // KPPHOTOFUNFACTORY_H
