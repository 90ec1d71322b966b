#include "KpWizPageAutoFill.h"

#include "KpAutoFillDir.h"
#include "KpImageLoader.h"
#include "KpPluginResource.h"
#include "KpPrice.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTheme.h"
#include "KpWizardProductProperty.h"
#include "KpiPhoto.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {
KpWizPageAutoFillFiles::FolderChooser& folderChooser()
{
    static KpWizPageAutoFillFiles::FolderChooser chooser;
    return chooser;
}
} // namespace

// ---- where the pictures come from ----------------------------------------------------------

void KpWizPageAutoFillFiles::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

KpWizPageAutoFillFiles::KpWizPageAutoFillFiles(const QString& pluginName, bool showDoNotUse,
                                               QWidget* parent)
    : KpWizPage(parent),
      pluginName(pluginName),
      showDoNotUse(showDoNotUse),
      autoFillDirectory(QDir::home().absolutePath())
{
    iPhoto = KpiPhoto::instance();
    auto* main = new QVBoxLayout;
    auto* intro = new QLabel(KpTheme::pluginWizardAutoFillDescription(pluginName));
    intro->setWordWrap(true);
    main->addWidget(intro);
    main->addStretch(2);

    auto* group = new QButtonGroup(this);
    QList<QRadioButton*> radios;
    if (showDoNotUse) {
        doNotUse = new QRadioButton(
            KpTR::TRANSLATE(tr("Do not use autofill"), tr("@Kein automatisches Füllen")));
        auto* row = new QHBoxLayout;
        row->addWidget(doNotUse);
        row->addStretch();
        main->addLayout(row);
        radios << doNotUse;
    }

    useDirectory =
        new QRadioButton(KpTR::TRANSLATE(tr("Use Directory"), tr("@Verzeichnis benutzen")));
    directoryLabel = new QLabel(autoFillDirectory);
    // The folder's path as it stands, whatever its names hold.
    directoryLabel->setTextFormat(Qt::PlainText);
    auto* directoryRow = new QHBoxLayout;
    directoryRow->addWidget(useDirectory);
    directoryRow->addStretch();
    directoryRow->addWidget(directoryLabel);
    main->addLayout(directoryRow);
    radios << useDirectory;
    changeDirectory = new QPushButton(
        KpTR::TRANSLATE(tr("Change directory..."), tr("@Verzeichnis ändern...")));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(changeDirectory);
    main->addLayout(buttonRow);
    connect(changeDirectory, &QPushButton::clicked, this,
            &KpWizPageAutoFillFiles::chooseAutoFillDirectory);

    if (iPhoto) {
        useAlbum = new QRadioButton(
            KpTR::TRANSLATE(tr("Use iPhoto album"), tr("iPhoto Album verwenden")));
        albums = iPhoto->comboBox();
        auto* row = new QHBoxLayout;
        row->addWidget(useAlbum);
        row->addWidget(albums);
        main->addLayout(row);
        radios << useAlbum;
        connect(albums, &QComboBox::activated, this,
                &KpWizPageAutoFillFiles::setSystemAlbumButtonToChecked);
    }
    main->addStretch(20);
    main->addStretch(20);

    sortBox = new QComboBox;
    sortBox->addItems(KpAutoFillDirFactory::instance()->getList());
    auto* sortRow = new QHBoxLayout;
    sortRow->addStretch();
    sortRow->addWidget(new QLabel(KpTR::TRANSLATE(tr("Sort by"), tr("@Sortieren nach"))));
    sortRow->addWidget(sortBox);
    main->addLayout(sortRow);

    if (radios.isEmpty())
        qDebug("no radio buttons, this should not happen");
    else
        radios.first()->setChecked(true);
    for (QRadioButton* r : radios)
        group->addButton(r);
    // Only a click by the customer emits this.
    connect(group, &QButtonGroup::buttonClicked, this, [this] { chosenByCustomer = true; });
    setLayout(main);
}

void KpWizPageAutoFillFiles::chooseAutoFillDirectory()
{
    const QString caption =
        KpTR::TRANSLATE(tr("New data directory"), tr("@Neues Datenverzeichnis"));
    const QString chosen =
        folderChooser() ? folderChooser()(this, caption, autoFillDirectory)
                        : QFileDialog::getExistingDirectory(this, caption, autoFillDirectory,
                                                            QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    useDirectory->setChecked(true);
    chosenByCustomer = true;
    autoFillDirectory = chosen;
    directoryLabel->setText(autoFillDirectory);
}

void KpWizPageAutoFillFiles::setSystemAlbumButtonToChecked()
{
    if (useAlbum) {
        useAlbum->setChecked(true);
        chosenByCustomer = true;
    }
}

void KpWizPageAutoFillFiles::selectionChanged(bool sorted)
{
    if (doNotUse && doNotUse->isChecked()) {
        files.clear();
        return;
    }
    KpAutoFillDirAbstract* strategy =
        KpAutoFillDirFactory::instance()->createAutoFillDir(sortBox->currentText());
    if (useDirectory->isChecked()) {
        QDir folder(autoFillDirectory);
        folder.setNameFilters(KpImageLoader::supportedImageFormats().split(
            QLatin1Char(' '), Qt::SkipEmptyParts));
        files = strategy ? strategy->sort(folder) : QStringList();
        return;
    }
    if (useAlbum && useAlbum->isChecked() && iPhoto) {
        const QStringList pictures = iPhoto->imagesForAlbum(albums->currentIndex());
        files = sorted && strategy ? strategy->sort(pictures) : pictures;
        return;
    }
    files.clear();
}

QStringList KpWizPageAutoFillFiles::autoFillFiles(bool sorted)
{
    selectionChanged(sorted);
    return files;
}

// ---- page count and style ------------------------------------------------------------------

KpWizPageAutoFillStrategy::KpWizPageAutoFillStrategy(QWidget* parent) : KpWizPage(parent)
{
    auto* main = new QVBoxLayout;
    description = new QLabel;
    description->setWordWrap(true);
    main->addWidget(description);

    auto* row = new QHBoxLayout;
    left = new QLabel;
    left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right = new QLabel;
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* middle = new QVBoxLayout;
    upper = new QLabel;
    upper->setAlignment(Qt::AlignCenter);
    mySlider = new QSlider(Qt::Horizontal);
    lower = new QLabel;
    lower->setAlignment(Qt::AlignCenter);
    middle->addWidget(upper);
    middle->addWidget(mySlider);
    middle->addWidget(lower);
    row->addWidget(left);
    row->addLayout(middle);
    row->addWidget(right);
    main->addLayout(row);
    connect(mySlider, &QSlider::valueChanged, this, &KpWizPageAutoFillStrategy::sliderMoved);

    main->addSpacing(10);
    auto* empty = new QHBoxLayout;
    empty->addStretch();
    main->addLayout(empty);
    main->addWidget(new QLabel(KpTR::TRANSLATE(tr("Page style:"), tr("@Stilvorlage:"))));
    stylesWidget = new QWidget;
    auto* stylesLayout = new QVBoxLayout(stylesWidget);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    main->addWidget(stylesWidget);
    main->addStretch(20);
    main->addWidget(new QLabel(KpPrice::taxRemark()));
    setLayout(main);
}

KpWizardProductProperty* KpWizPageAutoFillStrategy::productWizard() const
{
    return qobject_cast<KpWizardProductProperty*>(wizard());
}

QMap<QString, QString> KpWizPageAutoFillStrategy::variants() const
{
    return KpProductList::instance()->getProductIDsForPropertyVariation(myBaseProductID,
                                                                        QStringLiteral("pages"));
}

void KpWizPageAutoFillStrategy::initializePage()
{
    initializeSlider();
    initializeStyles();
}

void KpWizPageAutoFillStrategy::initializeSlider()
{
    KpWizardProductProperty* w = productWizard();
    myImageCount = w ? w->autoFillFiles(false).size() : 0;
    const QString spaces = QStringLiteral("<qt>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</qt>");
    if (myImageCount < 1) {
        description->setText(KpTR::TRANSLATE(tr("Choose the number of pages:"),
                                             tr("@Wählen Sie die Zahl der Seiten:")));
        left->setText(KpTR::TRANSLATE(spaces, QLatin1Char('@') + spaces));
        right->setText(KpTR::TRANSLATE(spaces, QLatin1Char('@') + spaces));
    } else {
        description->setText(
            KpTR::TRANSLATE(tr("Choose the number of pages for your %1 images:"),
                            tr("@Wählen Sie die Zahl der Seiten für Ihre %1 Bilder:"))
                .arg(myImageCount));
        left->setText(KpTR::TRANSLATE(
            tr("<qt>Fewer pages,<br />more images<br />per page</qt>"),
            tr("@<qt>Wenige Seiten,<br />viele Bilder<br />pro Seite</qt>")));
        right->setText(KpTR::TRANSLATE(
            tr("<qt>More pages,<br />less images<br />per page</qt>"),
            tr("@<qt>Mehr Seiten,<br />wenige Bilder<br />pro Seite</qt>")));
    }

    const QStringList ids = w ? w->collectProductIDs(pageId) : QStringList();
    if (ids.isEmpty())
        qWarning("no legal product ID found");
    else
        myBaseProductID = ids.first();

    const int count = variants().size();
    if (count == 0)
        qWarning().noquote() << "no attribute 'pages' and no variation for productID "
                                    + myBaseProductID;
    mySlider->blockSignals(true);
    mySlider->setRange(0, qMax(0, count - 1));
    mySlider->setSingleStep(1);
    mySlider->setTickInterval(1);
    mySlider->setTickPosition(QSlider::TicksBothSides);
    mySlider->setValue(count / 2);
    mySlider->blockSignals(false);
    sliderMoved(count / 2);
}

namespace {

// A "pages" value as a number of pages (leading zeros and blanks allowed); 0 when it is none.
int pageNumber(const QString& value)
{
    return value.trimmed().toInt();
}

} // namespace

void KpWizPageAutoFillStrategy::sliderMoved(int position)
{
    const QMap<QString, QString> found = variants();
    if (found.isEmpty())
        return;
    QList<int> pages;
    for (const QString& value : found)
        pages << pageNumber(value);
    std::sort(pages.begin(), pages.end());
    myPageCount = pages.value(qBound(0, position, int(pages.size()) - 1));

    const int cents = KpProductList::instance()->priceByID(productID(), true);
    upper->setText(KpTR::TRANSLATE(tr("%1 pages: %2%3"), tr("@%1 Seiten: %2%3"))
                       .arg(myPageCount)
                       .arg(KpPrice::priceText(cents), KpPrice::taxRemarkSign()));

    if (myImageCount < 1) {
        lower->setText(QString());
        return;
    }
    if (myPageCount == 0)
        myPageCount = 1;
    const int perPage = myImageCount / myPageCount;
    const QString countText = myImageCount % myPageCount == 0
                                  ? QString::number(perPage)
                                  : QStringLiteral("%1-%2").arg(perPage).arg(perPage + 1);
    const QString warning =
        perPage == 0 ? KpTR::TRANSLATE(tr("CAUTION: Product contains empty pages!"),
                                       tr("ACHTUNG: Produkt enthält leere Seiten!"))
                     : QString();
    lower->setText(KpTR::TRANSLATE(tr("%1 images per page\n%2"), tr("@%1 Bilder pro Seite\n%2"))
                       .arg(countText, warning));
}

void KpWizPageAutoFillStrategy::sliderReleased()
{
    sliderMoved(mySlider->value());
}

QString KpWizPageAutoFillStrategy::productID() const
{
    // Page counts are compared as numbers: "024", " 48" and "96" are 24, 48 and 96 pages.
    const QMap<QString, QString> found = variants();
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (pageNumber(it.value()) == myPageCount)
            return it.key();
    }
    return QString();
}

QString KpWizPageAutoFillStrategy::style() const
{
    if (!styles || !styles->checkedButton())
        return QString();
    return stylePaths.value(styles->checkedButton());
}

void KpWizPageAutoFillStrategy::initializeStyles()
{
    const QList<KpPluginResource> found = KpProductList::instance()->pluginStyles(myBaseProductID);
    delete scrollArea;
    scrollArea = nullptr;
    scrollContent = nullptr;
    delete styles;
    styles = nullptr;
    stylePaths.clear();

    scrollArea = new QScrollArea;
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea->setWidgetResizable(true);
    scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("scrollAreaWidget"));
    auto* list = new QVBoxLayout(scrollContent);
    styles = new QButtonGroup(this);
    for (const KpPluginResource& resource : found) {
        auto* button = new QRadioButton(resource.name());
        auto* picture = new QLabel;
        picture->setPixmap(resource.thumb());
        auto* text = new QLabel(resource.description());
        text->setWordWrap(true);
        auto* column = new QVBoxLayout;
        column->addStretch();
        column->addWidget(button);
        column->addWidget(text);
        column->addStretch();
        auto* row = new QHBoxLayout;
        row->addLayout(column);
        row->addStretch();
        row->addWidget(picture);
        list->addLayout(row);
        styles->addButton(button);
        stylePaths.insert(button, resource.relativePath());
    }
    if (!styles->buttons().isEmpty())
        styles->buttons().first()->setChecked(true);
    scrollArea->setWidget(scrollContent);
    stylesWidget->layout()->addWidget(scrollArea);
}
