/*
 * Shows the result of the wizard's choices and offers the themes of a plug-in. The summary page
 * asks the wizard for the final product ids, looks up the first one in the catalogue and turns it
 * into rich text with an optional picture, description and check box; these objects go into
 * myObjects, so a new visit can discard them. The theme page keeps its own list, themeObjects, and
 * one lasting layout, because its rows are also rebuilt after a download. A chosen theme travels
 * to the wizard through the object name of its radio button, and a rebuilt list asks the wizard
 * for that name again.
 */
#include "KpWizPageSummary.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpMessageText.h"
#include "KpPrice.h"
#include "KpProductList.h"
#include "KpProductProperty.h"
#include "KpTR.h"
#include "KpTheme.h"
#include "KpThemeDownloader.h"
#include "KpWizardProductProperty.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

// ---- summary -------------------------------------------------------------------------------

KpWizPageSummary::KpWizPageSummary(bool updateMode, QWidget* parent)
    : KpWizPage(parent), updateMode(updateMode)
{
}

// The check box is also listed in myObjects, so the base class schedules its deletion. The pointer
// is cleared first; otherwise updateAll could read a widget that is already gone.
void KpWizPageSummary::deleteMyObjects()
{
    myCheckBox = nullptr;
    KpWizPage::deleteMyObjects();
}

bool KpWizPageSummary::updateAll() const
{
    return myCheckBox && myCheckBox->isChecked();
}

void KpWizPageSummary::initializePage()
{
    deleteMyObjects();
    auto* w = qobject_cast<KpWizardProductProperty*>(wizard());
    // Outside a product wizard the list stays empty and the page ends up in the branch for a
    // missing product. finalProductIDs also stores the style from the auto-fill strategy page, if
    // there is one, so this call changes the wizard.
    const QStringList ids = w ? w->finalProductIDs() : QStringList();

    QString text = QStringLiteral("<qt>")
                   + QStringLiteral("<font size=\"+1\">%1</font><br><b>%2</b><br>")
                         .arg(KpTR::TRANSLATE(tr("Overview selected product"),
                                              tr("@Übersicht gewähltes Produkt ")),
                              QString());
    KpProductList* catalogue = KpProductList::instance();
    KpAbstractProduct* product = ids.isEmpty() ? nullptr : catalogue->findProductByID(ids.first());
    // isComplete returns this flag, so it is set afresh on every visit: going back and choosing
    // differently can turn Finish on or off.
    hasProduct = product != nullptr;
    if (!product) {
        text += KpTR::TRANSLATE(tr("Product is not available."),
                                tr("@Produkt ist leider nicht verfügbar."));
    } else {
        text += QStringLiteral("<table>");
        // Numbers, names and values of the lab's catalogue are shown as they stand.
        text += KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(tr("<tr><td>Number:</td><td>%1</td></tr>"),
                                                              tr("@<tr><td>Nummer:</td><td>%1</td></tr>")),
                                              ids.first())
                    .text();
        text += KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(tr("<tr><td>Name:</td><td>%1</td></tr>"),
                                                              tr("@<tr><td>Name:</td><td>%1</td></tr>")),
                                              product->name())
                    .text();
        const KpProductPropertyMap own = product->properties();
        // The catalogue's sorted order decides the order of the rows; the product's own map just
        // serves the lookup by name. A property the product lacks gives no row, and neither does
        // export_format.
        for (KpProductProperty* property : catalogue->sortedNonGlobalProperties()) {
            KpProductProperty* value = own.value(property->name);
            if (!value || property->name == QLatin1String("export_format"))
                continue;
            text += KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(tr("<tr><td>%1:</td><td>%2</td></tr>"),
                                                                  tr("@<tr><td>%1:</td><td>%2</td></tr>")),
                                                  property->name, value->value)
                        .text();
        }
        // Both texts go into one arg call, which fills the places in a single pass, so a percent
        // sign in the price text cannot be mistaken for a place.
        text += KpTR::TRANSLATE(tr("<tr><td>Price:</td><td>%1%2</td></tr>"),
                                tr("@<tr><td>Preis:</td><td>%1%2</td></tr>"))
                    .arg(KpPrice::priceText(product->price(true, KpDeliveryMethods::MAIL)),
                         KpPrice::taxRemarkSign());
        // Zero or a negative number of days leaves the row out. One day gives "1 workday", three
        // days give "3 workdays".
        const int days = product->deliveryTime();
        if (days > 0) {
            const QString unit = days == 1 ? KpTR::TRANSLATE(tr("workday"), tr("@Werktag"))
                                           : KpTR::TRANSLATE(tr("workdays"), tr("@Werktage"));
            text += KpTR::TRANSLATE(tr("<tr><td>Delivery time:</td><td>%1 %2</td></tr>"),
                                    tr("@<tr><td>Lieferzeit:</td><td>%1 %2</td></tr>"))
                        .arg(days)
                        .arg(unit);
        }
        text += QStringLiteral("</table>") + KpPrice::taxRemark() + QStringLiteral("<br>");
        const bool pictures = product->isStandardSingleImageProduct() && !updateMode;
        setButtonText(QWizard::FinishButton,
                      pictures ? KpTR::TRANSLATE(tr("Select picture(s)"), tr("@Bild zuordnen"))
                               : KpTR::TRANSLATE(tr("Done"), tr("@Fertig")));
    }
    text += QStringLiteral("</qt>");
    myText = text;

    auto* main = new QVBoxLayout;
    myObjects << main;
    auto* row = new QHBoxLayout;
    myObjects << row;
    auto* label = new QLabel(text);
    myObjects << label;
    row->addWidget(label, 0, Qt::AlignTop);
    const QString picture = product ? product->productImage(false) : QString();
    if (!picture.isEmpty()) {
        auto* image = new QLabel(QStringLiteral("<qt><img width=\"150\" height=\"150\" src=\"")
                                 + picture + QStringLiteral("\"></qt>"));
        myObjects << image;
        row->addWidget(image, 0, Qt::AlignRight);
    }
    main->addLayout(row);
    // The literal "Default text" is treated as no description. The comparison is exact, so a text
    // that differs in case or spacing is displayed.
    if (product && product->productText() != QLatin1String("Default text")) {
        auto* description = new QTextBrowser;
        myObjects << description;
        description->setReadOnly(true);
        description->setOpenLinks(false);
        description->setWordWrapMode(QTextOption::WordWrap);
        description->setText(product->productText());
        main->addWidget(description, 1);
    }
    if (updateMode && product) {
        myCheckBox = new QCheckBox(
            KpTR::TRANSLATE(tr("Apply these changes to all items \"%1\" in shopping cart."),
                            tr("@Diese Änderung für alle Posten \"%1\" im Warenkorb durchführen"))
                .arg(product->name()));
        myObjects << myCheckBox;
        main->addWidget(myCheckBox);
    }
    setLayout(main);
}

// ---- themes --------------------------------------------------------------------------------

namespace {
// One function shared by all theme pages, created on first use. While it is empty, downloadThemes
// opens the real dialog.
KpWizPageThemeSelection::DownloadRunner& downloadRunner()
{
    static KpWizPageThemeSelection::DownloadRunner runner;
    return runner;
}
} // namespace

void KpWizPageThemeSelection::setDownloadRunner(DownloadRunner runner)
{
    downloadRunner() = std::move(runner);
}

KpWizPageThemeSelection::KpWizPageThemeSelection(const QString& plugin, const QString& category,
                                                 QWidget* parent)
    : KpWizPage(parent), pluginName(plugin), themeCategory(category)
{
}

KpWizPageThemeSelection::~KpWizPageThemeSelection() = default;

void KpWizPageThemeSelection::initializePage()
{
    if (QWizard* w = wizard()) {
        w->setButtonText(QWizard::CustomButton1,
                         KpTR::TRANSLATE(tr("Download"), tr("@Weitere Themen")));
        w->setOption(QWizard::HaveCustomButton1, true);
        if (QAbstractButton* button = w->button(QWizard::CustomButton1)) {
            // This runs on every entry of the page. Without the disconnect, a second visit would
            // leave two connections and one click would start the download twice.
            disconnect(button, &QAbstractButton::clicked, this,
                       &KpWizPageThemeSelection::downloadThemes);
            connect(button, &QAbstractButton::clicked, this,
                    &KpWizPageThemeSelection::downloadThemes);
        }
    }
    if (!pageLayout) {
        delete layout();
        pageLayout = new QVBoxLayout;
        setLayout(pageLayout);
    }
    setUpThemesLayout(pluginName);
}

void KpWizPageThemeSelection::setUpThemesLayout(const QString& plugin)
{
    // Old rows leave the page's layout when their deferred delete runs; hidden until then.
    while (!themeObjects.isEmpty()) {
        QObject* object = themeObjects.takeFirst();
        if (!object)
            continue;
        if (QWidget* widget = qobject_cast<QWidget*>(object))
            widget->hide();
        object->deleteLater();
    }
    // Before the first visit there is no layout to fill, so the call ends after the clean-up.
    if (!pageLayout)
        return;

    auto* scroll = new QScrollArea;
    themeObjects << scroll;
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrollAreaWidget"));
    auto* list = new QVBoxLayout(content);

    auto* intro = new QLabel(KpTheme::pluginWizardDescription(plugin));
    themeObjects << intro;
    intro->setWordWrap(true);
    pageLayout->addWidget(intro);

    auto* group = new QButtonGroup(this);
    themeObjects << group;
    // The list and the themes in it are freed by this function: each theme is deleted once its
    // texts and icon have gone into the row, the list after the loop.
    QList<KpTheme*>* themes = KpTheme::themesForPlugin(plugin, themeCategory);
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    const bool freeLayout = config && config->freeLayoutInPluginProductWizard();
    if (!themes || themes->isEmpty() || freeLayout) {
        auto* row = new QHBoxLayout;
        themeObjects << row;
        auto* free = new QRadioButton(KpTheme::pluginWizardNoThemeSelected(plugin));
        themeObjects << free;
        free->setObjectName(QString());
        auto* icon = new QLabel;
        themeObjects << icon;
        icon->setPixmap(KpTheme::iconForPlugin(plugin));
        row->addWidget(free);
        row->addStretch();
        row->addWidget(icon);
        row->addSpacing(20);
        pageLayout->addLayout(row);
        free->setChecked(true);
        group->addButton(free);
    }
    if (themes) {
        for (KpTheme* theme : *themes) {
            auto* row = new QHBoxLayout;
            auto* button = new QRadioButton(theme->title());
            // The name is the key that setSelectedThemeProxySlot splits at the slashes, in the
            // order plug-in, theme, category. selectedThemeButtonName builds the same form, so the
            // three places must change together.
            button->setObjectName(plugin + QLatin1Char('/') + theme->themeName() + QLatin1Char('/')
                                  + theme->category());
            auto* icon = new QLabel;
            icon->setPixmap(theme->icon());
            row->addWidget(button);
            row->addStretch();
            row->addWidget(icon);
            list->addLayout(row);
            group->addButton(button);
            delete theme;
        }
        delete themes;
    }
    // The content is filled before it is handed over, and the scroll area then owns it. That is
    // why its rows are not in themeObjects: they go with the scroll area.
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    auto* w = qobject_cast<KpWizardProductProperty*>(wizard());
    if (!w)
        return;
    connect(group, &QButtonGroup::buttonClicked, w,
            &KpWizardProductProperty::setSelectedThemeProxySlot);
    // A rebuilt list (after a download, or when the customer comes back) shows the theme the
    // wizard holds; when that theme is no longer offered, the wizard follows the list.
    const QString chosen = w->selectedThemeButtonName();
    if (chosen.isEmpty())
        return;
    for (QAbstractButton* button : group->buttons()) {
        if (button->objectName() == chosen) {
            // setChecked does not emit buttonClicked, so restoring the mark does not write the
            // theme to the wizard again.
            button->setChecked(true);
            return;
        }
    }
    // The wizard deletes the theme it is handed.
    w->setSelectedTheme(new KpTheme());
}

// Both ways are expected to have finished when they return: exec blocks until the dialog closes,
// and the list is rebuilt straight afterwards to show what was added.
void KpWizPageThemeSelection::downloadThemes()
{
    if (downloadRunner()) {
        downloadRunner()(this, pluginName);
    } else {
        KpThemeDownloader dialog(pluginName);
        dialog.exec();
    }
    setUpThemesLayout(pluginName);
}
