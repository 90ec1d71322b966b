/*
 * Puts a store screen into an information window and keeps its store box filled. createContent()
 * takes the screen from the wizard factory or falls back to KpOutletWidget, and remembers the box
 * in myStores. The first show runs init(), fills the box and connects to KpStoreList, whose
 * storesChanged signal then leads to updateStores().
 */
#include "KpInfoWindowStore.h"

#include "KpOfflineClientFactory.h"
#include "KpOutletWidget.h"
#include "KpStoreComboBox.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpWizardFactory.h"

#include <QDebug>
#include <QLabel>
#include <QShowEvent>

#include <memory>

KpInfoWindowStore::KpInfoWindowStore(QWidget* parent, const char* name)
    : KpInfoWindow(parent, name)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Branch"), tr("@Filialen")));
    setObjectName(QStringLiteral("infowindow_branch"));
}

KpWizardFactory* KpInfoWindowStore::createWizardFactory()
{
    return new KpWizardFactory();
}

QWidget* KpInfoWindowStore::createContent(QWidget* parent)
{
    // The factory is deleted when this function returns, so the screen must not need it
    // afterwards.
    std::unique_ptr<KpWizardFactory> wizards(createWizardFactory());
    QWidget* screen = wizards ? wizards->createStoreScreen(parent, nullptr) : nullptr;
    if (!screen) {
        // The order wizard's store screen is not available: the program's own store form
        // (ZIP code, city and the store list) serves, without the wizard's instruction.
        qWarning() << "KpInfoWindowStore::createContent --- WARNING: no store screen from the "
                      "wizard factory; the plain store form is shown.";
        KpOutletWidget* form = new KpOutletWidget(parent);
        if (QLabel* instruction = form->findChild<QLabel*>(QStringLiteral("dealerLabel")))
            instruction->hide();
        screen = form;
    }
    // Found by object name. Without a box of that name myStores is null, which showEvent() and
    // updateStores() both check.
    myStores = screen->findChild<KpStoreComboBox*>(QStringLiteral("storeBox"));
    if (myFactory)
        myFactory->configureWidgetColors(screen, QStringLiteral("helpbrowser"));
    return screen;
}

void KpInfoWindowStore::showEvent(QShowEvent* event)
{
    if (!built) {
        init();
        built = true;
        if (myStores)
            myStores->initializeStoreList();
        // Connected only on the first show, so a window never shown does not react to changes.
        connect(KpStoreList::instance(), &KpStoreList::storesChanged, this,
                &KpInfoWindowStore::updateStores, Qt::UniqueConnection);
    }
    QDialog::showEvent(event);
}

void KpInfoWindowStore::updateStores()
{
    if (myStores)
        myStores->initializeStoreList();
}
