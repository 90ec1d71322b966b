/*
 * Lays out two search edits and a store list and wires them together; the searching itself is left
 * to the list. The edits are created first because the list's constructor takes pointers to them.
 * A change in either edit calls specialClear on the other and then refills the list, whose
 * selection signal is passed on as this widget's own.
 */
#include "KpOutletWidget.h"

#include "KpLineEdit.h"
#include "KpOfflineClientFactory.h"
#include "KpStoreComboBox.h"
#include "KpTR.h"

#include <QGridLayout>
#include <QLabel>

KpOutletWidget::KpOutletWidget(QWidget* parent, const char* name)
    : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setObjectName(QStringLiteral("storeScreen"));

    QLabel* postalLabel = new QLabel(KpTR::TRANSLATE(tr("ZIP code"), tr("@PLZ")), this);
    postalLabel->setObjectName(QStringLiteral("postalcode"));
    postalCode = new KpLineEdit(this, "postalcodeEdit");
    if (myFactory)
        myFactory->makeActiveBaseColorWhite(postalCode);
    postalCode->setLineEditCharWidth(7);

    QLabel* cityLabel = new QLabel(KpTR::TRANSLATE(tr("City"), tr("@Ort")), this);
    cityLabel->setObjectName(QStringLiteral("city"));
    city = new KpLineEdit(this, "cityEdit");
    if (myFactory)
        myFactory->makeActiveBaseColorWhite(city);
    city->setLineEditCharWidth(20);

    stores = new KpStoreComboBox(false, this, postalCode, city, "storeBox");
    if (myFactory)
        myFactory->makeActiveBaseColorWhite(stores);

    QLabel* dealerLabel = new QLabel(
        KpTR::TRANSLATE(tr("Please select the store where you want to pick up your order"),
                        tr("@Markieren Sie bitte in der Auswahlliste die Filiale, in der Sie Ihren "
                           "Auftrag abholen möchten.")),
        this);
    dealerLabel->setObjectName(QStringLiteral("dealerLabel"));

    QGridLayout* grid = new QGridLayout(this);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(5);
    grid->addWidget(postalLabel, 1, 0);
    grid->addWidget(postalCode, 1, 1, Qt::AlignLeft);
    grid->addWidget(cityLabel, 1, 2);
    grid->addWidget(city, 1, 3, Qt::AlignLeft);
    grid->addWidget(dealerLabel, 2, 0, 1, 6);
    grid->addWidget(stores, 3, 0, 1, 6);
    // Labels and edits sit in columns 0 to 3; column 5 takes the spare width, which keeps them
    // together on the left.
    grid->setColumnStretch(5, 10);

    connect(postalCode, &QLineEdit::textChanged, city, &KpLineEdit::specialClear);
    connect(city, &QLineEdit::textChanged, postalCode, &KpLineEdit::specialClear);
    connect(stores, qOverload<>(&KpStoreComboBox::selectionChanged), this, &KpOutletWidget::selectionChanged);
    // returnPressed carries no text, and a plain member pointer would lose the slot's default
    // argument, so a lambda makes the call.
    connect(postalCode, &QLineEdit::returnPressed, stores, [this]() { stores->updateStoreList(); });
    connect(city, &QLineEdit::returnPressed, stores, [this]() { stores->updateStoreList(); });
    // Slots run in the order of connection, so these lines must stay below the specialClear ones
    // for the list to read the edits afterwards.
    connect(postalCode, &QLineEdit::textChanged, stores, &KpStoreComboBox::updateStoreList);
    connect(city, &QLineEdit::textChanged, stores, &KpStoreComboBox::updateStoreList);

    // A store selected here is signalled before outside code can connect, so the initial choice
    // has to be read with currentText().
    stores->initializeStoreList();
}

QString KpOutletWidget::currentText()
{
    return stores ? stores->chosenStore() : QString();
}
