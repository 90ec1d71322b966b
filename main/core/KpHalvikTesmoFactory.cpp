/*
 * Builds the edition-dependent parts of the user interface: wizard styling, separator lines, the
 * link row at the foot of the page and the list of program modes. Most choices are read from the
 * application configuration at the time of the call, and a missing configuration object leads to a
 * plain default instead of a crash. The link row is put together from a local table, and its
 * buttons reach the main window through slots named by string.
 */
#include "KpHalvikTesmoFactory.h"

#include "KpApplicationConfig.h"
#include "KpInfoWindowPrice.h"
#include "KpInfoWindowStore.h"
#include "KpMainSplitter.h"
#include "KpMainWindow.h"
#include "KpOldStyleBoxLayout.h"
#include "KpTR.h"
#include "KpWizardCompat.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWizard>

namespace {
// Both texts are looked up in the translation context of KpHalvikTesmoFactory, although this is a
// free function.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpHalvikTesmoFactory::tr(english), KpHalvikTesmoFactory::tr(german));
}
} // namespace

KpHalvikTesmoFactory::KpHalvikTesmoFactory(QApplication* app)
    : KpLumoraFactory(app)
    , priceInfo(new KpInfoWindowPrice(nullptr, nullptr))
    , storeInfo(new KpInfoWindowStore(nullptr, nullptr))
{
}

// The factory owns both info windows, so pointers obtained from priceWindow() or storeWindow()
// must not be used after this.
KpHalvikTesmoFactory::~KpHalvikTesmoFactory()
{
    delete priceInfo;
    delete storeInfo;
}

bool KpHalvikTesmoFactory::useFunDialog()
{
    KpApplicationConfig* c = KpApplicationConfig::instance();
    if (!c)
        return false;
    // An explicit setting wins over the edition's default.
    if (c->funAsButtonInDialogDefined())
        return c->funAsButtonInDialog();
    // Without a setting, only edition 10003 uses the dialog, and only while fun is not a mode:
    // with funAsMode() true this answers false and programModes() lists "fun" instead.
    return c->designID() == 10003 && !c->funAsMode();
}

void KpHalvikTesmoFactory::setRightSideSize(QWidget* side)
{
    if (!side)
        return;
    KpApplicationConfig* c = KpApplicationConfig::instance();
    // Layouts 2 and 3 give 570 pixels and layout 1 gives 550. Any other value, including the 0
    // used without a configuration, leaves the width as it was.
    const int layout = c ? c->shoppingcartlayout() : 0;
    if (layout == 2 || layout == 3)
        side->setFixedWidth(570);
    else if (layout == 1)
        side->setFixedWidth(550);
}

namespace {
// The wizard's frame colour of its style, when one is configured.
void paintWizardFrame(QWidget* wizard, const QString& frameColor)
{
    // With no colour configured, the wizard keeps its palette and its fill setting.
    if (frameColor.isEmpty())
        return;
    QPalette palette = wizard->palette();
    palette.setColor(wizard->backgroundRole(), QColor(frameColor));
    wizard->setPalette(palette);
    // Qt does not fill a child widget's background from the palette unless this is on.
    wizard->setAutoFillBackground(true);
}
} // namespace

void KpHalvikTesmoFactory::configureWizard(QWizard* wizard)
{
    if (!wizard)
        return;
    paintWizardFrame(wizard, wizardStyle(wizard).attribute(QStringLiteral("mainFrameColor")));
    configureWizardButton(wizard, QWizard::NextButton, QStringLiteral("button_forward_button_icon"));
    configureWizardButton(wizard, QWizard::BackButton, QStringLiteral("button_back_button_icon"));
    configureWizardButton(wizard, QWizard::FinishButton, QStringLiteral("button_finish_button_icon"));
    configureWizardButton(wizard, QWizard::CancelButton, QStringLiteral("button_cancel_button_icon"));
}

// Takes the same steps as the QWizard overload, but needs its own body because the button
// constants belong to a different class.
void KpHalvikTesmoFactory::configureWizard(KpWizardCompat* wizard)
{
    if (!wizard)
        return;
    paintWizardFrame(wizard, wizardStyle(wizard).attribute(QStringLiteral("mainFrameColor")));
    configureWizardButton(wizard, KpWizardCompat::NextButton,
                          QStringLiteral("button_forward_button_icon"));
    configureWizardButton(wizard, KpWizardCompat::BackButton,
                          QStringLiteral("button_back_button_icon"));
    configureWizardButton(wizard, KpWizardCompat::FinishButton,
                          QStringLiteral("button_finish_button_icon"));
    configureWizardButton(wizard, KpWizardCompat::CancelButton,
                          QStringLiteral("button_cancel_button_icon"));
}

// Does nothing, so wizards of this type get neither the frame colour nor the button icons from
// this factory.
void KpHalvikTesmoFactory::configureWizard(KpWizardOwn*)
{
}

QColor KpHalvikTesmoFactory::styleBackgroundColor()
{
    return QColor(QStringLiteral("#53ADE9"));
}

QColor KpHalvikTesmoFactory::styleMenuBarColor()
{
    return QColor(Qt::blue);
}

QColor KpHalvikTesmoFactory::toolButtonBackgroundColor()
{
    return QColor(QStringLiteral("#53ADE9"));
}

QWidget* KpHalvikTesmoFactory::lineWidget(QWidget* parent, const QColor& color)
{
    QWidget* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("horizontalLine"));
    // An empty widget has no size hint, so without a minimum height a layout could squeeze the
    // line to nothing.
    line->setMinimumHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    // Set for all three groups so that the line keeps its colour when the window loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, line->backgroundRole(), color);
    line->setPalette(palette);
    return line;
}

void KpHalvikTesmoFactory::insertHorizontalLine(QWidget* parent, QBoxLayout* layout)
{
    QWidget* line = lineWidget(parent, Qt::black);
    // Without a layout the line still exists as a child of the parent, but nothing positions it.
    if (layout)
        layout->addWidget(line);
}

void KpHalvikTesmoFactory::insertHorizontalLine(QWidget* parent, KpOldStyleBoxLayout* layout)
{
    // The cast selects the QBoxLayout overload; without it this function would call itself
    // endlessly.
    insertHorizontalLine(parent, static_cast<QBoxLayout*>(layout));
}

QWidget* KpHalvikTesmoFactory::createSplitter(QWidget* parent, const char* name)
{
    QWidget* splitter = KpLumoraFactory::createSplitter(parent, name);
    // The margin and spacing go to the shared KpMainSplitter instance, not through the pointer
    // that is returned.
    KpMainSplitter::instance()->setMargin(3);
    KpMainSplitter::instance()->setSpacing(3);
    return splitter;
}

QWidget* KpHalvikTesmoFactory::createTopLinks(QWidget*, KpOldStyleBoxLayout*)
{
    return nullptr;
}

// Adds a line, the button row and a second line to the layout, in that order, and returns the
// parent it was given, not the new row. A null layout is allowed; the widgets are then created but
// not placed.
QWidget* KpHalvikTesmoFactory::createBottomLinks(QWidget* parent, KpOldStyleBoxLayout* layout)
{
    insertHorizontalLine(parent, layout);
    if (layout)
        layout->setContentsMargins(0, 0, 0, 0);
    QFrame* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("bottomButtonRowSpacer"));
    if (layout)
        layout->addWidget(row);
    QHBoxLayout* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    KpApplicationConfig* c = KpApplicationConfig::instance();
    // Without a configuration this is empty and matches neither login type below, so the order
    // history link is left out.
    const QString loginType = c ? c->loginType() : QString();
    struct Link
    {
        QString text;
        const char* key;
        const char* slot;
        bool shown;
    };
    // The row shows the links in table order. Two depend on the configuration: the store list
    // needs the "net" outlet, and the order history needs a login type of "must_login" or
    // "may_login".
    const Link links[] = {
        {tr2("Prices", "@Preisliste"), "price", SLOT(showPrice()), true},
        {tr2("Image quality", "@Bildeignung"), "qualityInfo", SLOT(showQualityInfoWindow()), true},
        {tr2("Contact", "@Kontakt"), "contact", SLOT(showContactWindow()), true},
        {tr2("Stores", "@Filialübersicht"), "dealerlist", SLOT(showDealerListWindow()),
         c && c->hasOutletReceive(QStringLiteral("net"))},
        {tr2("Imprint", "@Impressum"), "imprint", SLOT(showImprintWindow()), true},
        {tr2("Protection of Data Privacy", "@Datenschutz"), "privacy", SLOT(showPrivacyWindow()), true},
        {tr2("Terms and Conditions", "@AGB"), "termsconditions", SLOT(showAGB()), true},
        {tr2("Order History", "@Auftragshistorie"), "historyorders", SLOT(execHistoryOrdersDialog()),
         loginType == QLatin1String("must_login") || loginType == QLatin1String("may_login")},
        {tr2("Preferences", "@Einstellungen"), "preferences", SLOT(startPreferences()), true},
    };
    for (const Link& link : links) {
        if (!link.shown)
            continue;
        // Gives object names such as "infowindow_price". The byte array is kept in a variable so
        // that the pointer from constData() stays valid during the call.
        const QByteArray name = QByteArray("infowindow_") + link.key;
        QPushButton* b = button(link.text, parent, name.constData());
        // The button is created under the outer parent; adding it to this layout makes it a child
        // of the row.
        rowLayout->addWidget(b);
        // The slots are matched by name at run time, so renaming one in the main window still
        // compiles but leaves its button without effect. With no main window the buttons appear
        // unconnected.
        if (mainApplicationWindow)
            connect(b, SIGNAL(clicked()), mainApplicationWindow, link.slot);
    }
    // The stretch takes the spare width, which keeps the buttons together at the start of the row.
    rowLayout->addStretch(42);

    insertHorizontalLine(parent, layout);
    return parent;
}

// Returns a new list on each call, which the caller owns. Every edition has "order"; the rest
// follows from the edition id.
QStringList* KpHalvikTesmoFactory::programModes()
{
    QStringList* modes = new QStringList{QStringLiteral("order")};
    KpApplicationConfig* c = KpApplicationConfig::instance();
    // Without a configuration the id is -1, which matches no branch, so the list holds "order"
    // alone.
    const int id = c ? c->designID() : -1;
    if (id == 10000) {
        *modes << QStringLiteral("order_edit") << QStringLiteral("work") << QStringLiteral("admin")
               << QStringLiteral("fun");
    } else if (id == 10001) {
        *modes << QStringLiteral("order_edit") << QStringLiteral("work") << QStringLiteral("admin");
    } else if (id == 10003) {
        *modes << QStringLiteral("order_edit") << QStringLiteral("work") << QStringLiteral("admin");
        // The configuration cannot be null here, since the id 10003 came from it. With funAsMode()
        // true the list is order, order_edit, work, admin, fun, productplugin; otherwise "fun" is
        // missing and the order of the others stays the same.
        if (c->funAsMode())
            *modes << QStringLiteral("fun");
        *modes << QStringLiteral("productplugin");
    }
    return modes;
}
