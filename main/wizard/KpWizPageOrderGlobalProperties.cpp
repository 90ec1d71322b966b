#include "KpWizPageOrderGlobalProperties.h"

#include "KpApplicationConfig.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpWizPageOrderGlobalProperties::tr(english),
                           KpWizPageOrderGlobalProperties::tr(german));
}

void whiteWhileActive(QWidget* widget)
{
    if (myFactory)
        myFactory->makeActiveBaseColorWhite(widget);
}

// The customer ticks a value: the catalogue and the cart take it as it is.  Where the cart
// does not keep it (the lab sells none of the cart's products in it, or the product open in
// the editor stays as it is), the value the cart has is ticked again, and a value refused for
// the products is named in a box.
void choose(KpOrder* cart, KpProductList* list, const QString& property, const QString& value,
            QButtonGroup* buttons)
{
    const QString before = list->globalPropertyValue(property);
    list->setGlobalPropertyValue(property, value);
    const bool editorKept = !cart->updateGlobalProperties();
    if (editorKept)
        list->setGlobalPropertyValue(property, before);
    const QString now = list->globalPropertyValue(property);
    if (now == value)
        return;
    for (QAbstractButton* button : buttons->buttons()) {
        if (button->property("value").toString() == now)
            button->setChecked(true);
    }
    if (editorKept)
        return;   // the editor asked, and the customer kept the product
    qWarning().noquote() << QStringLiteral("KpWizPageOrderGlobalProperties --- the value '%1' of '%2' is not taken "
                                           "by the cart's products; it stays '%3'.")
                                .arg(value, property, now);
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Not available for your shopping cart.", "@Für Ihren Warenkorb nicht erhältlich."),
        KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The products of your shopping cart are not available as %1 (%2). They stay %3.</qt>",
                "@<qt>Die Produkte Ihres Warenkorbs gibt es nicht als %1 (%2). Sie bleiben %3.</qt>"),
            value, property, now),
        QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

KpWizPageOrderGlobalProperties::KpWizPageOrderGlobalProperties(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderGlobalProperties::KpWizPageOrderGlobalProperties() = default;

KpWizPageOrderGlobalProperties::~KpWizPageOrderGlobalProperties() = default;

KpWizPageOrder* KpWizPageOrderGlobalProperties::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderGlobalProperties(element, parent);
}

QWidget* KpWizPageOrderGlobalProperties::createContentWidget()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("globalPropertiesScreen"));
    fillContent(frame, order());
    return frame;
}

bool KpWizPageOrderGlobalProperties::fillContent(QWidget* frame, KpOrder* cart)
{
    bool offers = false;

    QLabel* nameLabel = nullptr;
    KpLineEdit* nameEdit = nullptr;
    if (myFactory && myFactory->hasOrderName()) {
        nameLabel = new QLabel(
            tr2("<qt>   Name for your order, e.g. '2008 holidays' or 'christmas at home'<p></qt>",
                "@<qt>Titel Ihrer Bestellung, z.B. 'Urlaub 2005' oder 'Weihnachten bei den "
                "Eltern'<p></qt>"),
            frame);
        nameEdit = new KpLineEdit(frame, "GlobalProperties_OrderNameEdit", nullptr);
        if (cart) {
            nameEdit->setText(cart->orderName());
            connect(nameEdit, &QLineEdit::textChanged, cart, &KpOrder::setOrderName);
        }
        offers = true;
    }

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(5);
    grid->setColumnMinimumWidth(0, 50);
    grid->setColumnMinimumWidth(2, 50);
    grid->setColumnStretch(1, 10);
    grid->setRowStretch(0, 10);
    auto* properties = new QVBoxLayout;
    properties->setSpacing(5);
    grid->addLayout(properties, 1, 1);
    grid->setRowStretch(2, 30);
    auto* optimisation = new QVBoxLayout;
    optimisation->setSpacing(5);
    grid->addLayout(optimisation, 3, 1);
    grid->setRowStretch(4, 30);
    if (nameLabel) {
        grid->addWidget(nameLabel, 5, 1);
        grid->addWidget(nameEdit, 6, 1);
    }
    grid->setRowStretch(7, 30);

    if (KpApplicationConfig::instance()->globalOptimize()) {
        auto* optimise = new QCheckBox(tr2("Automatic picture optimization", "@Automatische Bildoptimierung"), frame);
        optimise->setObjectName(QStringLiteral("globalOptimize"));
        whiteWhileActive(optimise);
        optimisation->addWidget(optimise);
        optimisation->addWidget(new QLabel(
            tr2("      (Please select only if you didn't already optimize the pictures yourself)",
                "@       (Bitte nur auswählen, wenn Sie Ihre Bilder nicht schon selber optimiert haben)"),
            frame));
        if (cart) {
            optimise->setChecked(cart->optimize());
            connect(optimise, &QCheckBox::toggled, cart, &KpOrder::setOptimize);
        }
        offers = true;
    }

    KpProductList* list = KpProductList::instance();
    const QStringList used = cart ? cart->usedGlobalProperties() : QStringList();
    for (const QString& name : used) {
        const QStringList values = list->valuesForGlobalProperty(name);
        const QStringList disabled = cart->disabledValuesForGlobalProperty(name);
        bool mustSwitch = disabled.contains(list->globalPropertyValue(name));
        auto* group = new QGroupBox(KpPLUGIN::KpMessageText::menuText(name), frame);
        group->setObjectName(name);
        auto* column = new QVBoxLayout(group);
        auto* buttons = new QButtonGroup(group);
        buttons->setExclusive(true);
        for (const QString& value : values) {
            auto* button = new QRadioButton(KpPLUGIN::KpMessageText::menuText(value), group);
            button->setProperty("value", value);
            whiteWhileActive(button);
            const bool enabled = !disabled.contains(value);
            button->setEnabled(enabled);
            if (enabled && mustSwitch) {
                // The cart's value is not possible for all its products: the first possible one.
                list->setGlobalPropertyValue(name, value);
                cart->updateGlobalProperties();
                mustSwitch = false;
            }
            if (enabled && value == list->globalPropertyValue(name))
                button->setChecked(true);
            connect(button, &QRadioButton::clicked, cart,
                    [cart, list, name, value, buttons]() { choose(cart, list, name, value, buttons); });
            buttons->addButton(button);
            column->addWidget(button);
        }
        if (!disabled.isEmpty()) {
            column->addWidget(new QLabel(
                tr2("At least one item in the shopping cart is not avaliable as  ",
                    "@Mindestens ein Produkt des Warenkorbs gibt es nicht in ")
                    + disabled.join(tr2(", ", "@, ")) + QLatin1Char('.'),
                group));
        }
        properties->addWidget(group);
        offers = true;
    }
    return offers;
}
