#ifndef KPWIZPAGEAUTOFILL_H
#define KPWIZPAGEAUTOFILL_H

// The automatic-filling pages of the product-property wizard: where the pictures come from
// (none, a folder, an iPhoto album) and how they are sorted; then the page count of the
// product as a slider with pictures per page and price, and the plug-in's page styles.
// Their fixed widgets are built once, with the page.

#include "KpWizard.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class KpiPhoto;
class KpWizardProductProperty;

class KpWizPageAutoFillFiles : public KpWizPage
{
    Q_OBJECT
public:
    KpWizPageAutoFillFiles(const QString& pluginName, bool showDoNotUse,
                           QWidget* parent = nullptr);

    void initializePage() override {}
    // The pictures of the current choice.
    QStringList autoFillFiles(bool sorted);

    // True once the customer chose where the pictures come from (a button of the page
    // clicked, a folder or an album chosen); the page's start folder alone is no choice.
    bool picturesChosen() const { return chosenByCustomer; }

    QString directory() const { return autoFillDirectory; }
    QRadioButton* doNotUseButton() const { return doNotUse; }
    QRadioButton* directoryButton() const { return useDirectory; }
    QRadioButton* albumButton() const { return useAlbum; }
    QComboBox* albumComboBox() const { return albums; }
    QComboBox* sortComboBox() const { return sortBox; }

    // The folder chooser; tests replace it (answer empty: cancelled).
    using FolderChooser = std::function<QString(QWidget*, const QString& caption,
                                                const QString& start)>;
    static void setFolderChooser(FolderChooser chooser);

public slots:
    void selectionChanged(bool sorted = true);
    void chooseAutoFillDirectory();
    void setSystemAlbumButtonToChecked();
    void deleteMyObjects() override {}

private:
    QString pluginName;
    bool showDoNotUse;
    QString autoFillDirectory;
    QStringList files;
    QComboBox* sortBox = nullptr;
    QLabel* directoryLabel = nullptr;
    QRadioButton* doNotUse = nullptr;
    QRadioButton* useDirectory = nullptr;
    QRadioButton* useAlbum = nullptr;
    QComboBox* albums = nullptr;
    QPushButton* changeDirectory = nullptr;
    bool chosenByCustomer = false;
    KpiPhoto* iPhoto = nullptr;
};

class KpWizPageAutoFillStrategy : public KpWizPage
{
    Q_OBJECT
public:
    explicit KpWizPageAutoFillStrategy(QWidget* parent = nullptr);

    void initializePage() override;
    // The variant of the chosen page count; null when there is none.
    QString productID() const;
    // The resource path of the checked style; null without one.
    QString style() const;

    int imageCount() const { return myImageCount; }
    int pageCount() const { return myPageCount; }
    QString baseProductID() const { return myBaseProductID; }
    QSlider* slider() const { return mySlider; }
    QLabel* upperLabel() const { return upper; }
    QLabel* lowerLabel() const { return lower; }
    QLabel* descriptionLabel() const { return description; }
    QButtonGroup* styleGroup() const { return styles; }

public slots:
    void sliderMoved(int position);
    void sliderReleased();
    void deleteMyObjects() override {}

private:
    KpWizardProductProperty* productWizard() const;
    QMap<QString, QString> variants() const;
    void initializeSlider();
    void initializeStyles();

    int myImageCount = 150;
    int myPageCount = 0;
    QString myBaseProductID;
    QLabel* left = nullptr;
    QLabel* right = nullptr;
    QLabel* description = nullptr;
    QSlider* mySlider = nullptr;
    QLabel* upper = nullptr;
    QLabel* lower = nullptr;
    QButtonGroup* styles = nullptr;
    QHash<QAbstractButton*, QString> stylePaths;
    QWidget* stylesWidget = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollContent = nullptr;
};

#endif // KPWIZPAGEAUTOFILL_H
