/*
 * Lets the customer choose one value for each global property the order uses, and switch picture
 * optimization where the configuration offers it. createContent() fills the widgets from the
 * catalogue and the order; nothing is written back until accept(). The radio buttons link the two:
 * each carries its property and value as dynamic properties, which accept() reads back. The order
 * may refuse the new values, and accept() then restores the old ones.
 */
#include "KpInfoDialogGlobalProperties.h"

#include "KpApplicationConfig.h"
#include "KpMessageText.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QRadioButton>
#include <QVBoxLayout>

KpInfoDialogGlobalProperties::KpInfoDialogGlobalProperties(QWidget* parent, const char* name)
    : KpInfoDialog(parent, name)
{
    // Called from this constructor because virtual calls made during a base constructor would not
    // yet reach this class's overrides.
    init();
    built = true;
    setWindowTitle(KpTR::TRANSLATE(tr("Global product properties"),
                                   tr("@Allgemeine Produkteigenschaften")));
}

QWidget* KpInfoDialogGlobalProperties::createContent(QWidget* parent)
{
    // accept() walks this list, so it must hold only the buttons of the frame being built now.
    myButtons.clear();
    QFrame* frame = new QFrame(parent);
    QVBoxLayout* layout = new QVBoxLayout(frame);
    layout->addStretch(5);

    KpProductList* catalogue = KpProductList::instance();
    KpOrder* cart = KpOrder::instance();
    for (const QString& property : cart->usedGlobalProperties()) {
        QGroupBox* group = new QGroupBox(KpPLUGIN::KpMessageText::menuText(property), frame);
        group->setObjectName(QStringLiteral("InfoDialogGroupBox"));
        QVBoxLayout* choices = new QVBoxLayout(group);
        QButtonGroup* exclusive = new QButtonGroup(group);
        const QString current = catalogue->globalPropertyValue(property);
        for (const QString& value : catalogue->valuesForGlobalProperty(property)) {
            // A value is shown as it is: an "&" in it is no shortcut mark.
            QRadioButton* button = new QRadioButton(KpPLUGIN::KpMessageText::menuText(value), group);
            button->setObjectName(QStringLiteral("InfoDialogRadioButton"));
            button->setProperty("key", property + QLatin1Char('/') + value);
            // Kept apart as well: a value may hold "/" itself ("glossy/satin").
            button->setProperty("globalProperty", property);
            button->setProperty("globalValue", value);
            // If the current value matches none of the offered ones, no button starts checked, and
            // accept() leaves that property alone unless the customer picks one.
            button->setChecked(value == current);
            exclusive->addButton(button);
            choices->addWidget(button);
            myButtons << button;
        }
        layout->addWidget(group);
        layout->addSpacing(10);
    }

    if (KpApplicationConfig::instance()->globalOptimize()) {
        myOptimize = new QCheckBox(
            KpTR::TRANSLATE(tr("Automatic picture optimization"), tr("@Automatische Bildoptimierung")),
            frame);
        myOptimize->setChecked(cart->optimize());
        layout->addWidget(myOptimize);
        QLabel* explanation = new QLabel(
            KpTR::TRANSLATE(tr("      (Please select only if you didn't already optimize the pictures yourself)"),
                            tr("@       (Bitte nur auswählen, wenn Sie Ihre Bilder nicht schon selber optimiert "
                               "haben)")),
            frame);
        explanation->setObjectName(QStringLiteral("optimizeExplanationLabel"));
        layout->addWidget(explanation);
    }
    // With the stretch of 5 at the top, spare height splits 1:2: of 90 spare pixels, 30 go above
    // the content and 60 below.
    layout->addStretch(10);
    return frame;
}

void KpInfoDialogGlobalProperties::accept()
{
    KpOrder* cart = KpOrder::instance();
    KpProductList* catalogue = KpProductList::instance();
    // The values before, for a change the customer takes back at the editor's question.
    QMap<QString, QString> before;
    // Must run before the first write. Buttons of one property insert the same key and value
    // again, so three buttons of one property leave a single entry.
    for (QRadioButton* button : std::as_const(myButtons)) {
        const QString property = button->property("globalProperty").toString();
        before.insert(property, catalogue->globalPropertyValue(property));
    }
    for (QRadioButton* button : std::as_const(myButtons))
        if (button->isChecked())
            catalogue->setGlobalPropertyValue(button->property("globalProperty").toString(),
                                              button->property("globalValue").toString());
    // The order is asked only after the catalogue holds the new values. On refusal the dialog ends
    // as if cancelled, with the optimization setting untouched.
    if (!cart->updateGlobalProperties()) {
        // The product open in the editor stays there: nothing changes.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            catalogue->setGlobalPropertyValue(it.key(), it.value());
        KpInfoDialog::reject();
        return;
    }
    // The check box is created only when the configuration offers optimization, hence the test.
    if (myOptimize)
        cart->setOptimize(myOptimize->isChecked());
    KpInfoDialog::accept();
}
