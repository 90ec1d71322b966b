#include "KpInfoDialogNewComplexProduct.h"

#include "KpCPRContainer.h"
#include "KpInfoWindowProduct.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpWizardProductProperty.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

KpInfoDialogNewComplexProduct::KpInfoDialogNewComplexProduct(QWidget* parent, const char* name)
    : KpInfoDialog(parent, name)
{
    init();
    built = true;
    setWindowTitle(KpTR::TRANSLATE(tr("Add item"), tr("@Produkt hinzufügen")));
    setObjectName(QStringLiteral("addProductWindow"));
}

KpInfoDialogNewComplexProduct::~KpInfoDialogNewComplexProduct() = default;

QWidget* KpInfoDialogNewComplexProduct::createContent(QWidget* parent)
{
    QFrame* frame = new QFrame(parent);
    if (myFactory)
        myFactory->configureWidgetColors(frame, QStringLiteral("helpbrowser"));
    QVBoxLayout* layout = new QVBoxLayout(frame);
    layout->addStretch(5);

    myLabel = new QLabel(KpTR::TRANSLATE(
                             tr("<qt>Please select a product to add to your shopping cart</qt>"),
                             tr("@<qt>Wählen Sie ein Produkt aus, welches Ihrem Warenkorb hinzugefügt "
                                "werden soll</qt>")),
                         frame);
    myLabel->setObjectName(QStringLiteral("newProductLabel"));
    myLabel->setWordWrap(true);
    layout->addWidget(myLabel);

    QHBoxLayout* choice = new QHBoxLayout();
    myProducts = new QComboBox(frame);
    myProducts->addItems(KpProductList::instance()->complexProductNames());
    choice->addWidget(myProducts);
    myInfo = makeButton(KpTR::TRANSLATE(tr("Product information"), tr("@Produktinformationen")), frame, "info");
    connect(myInfo, &QAbstractButton::clicked, this,
            &KpInfoDialogNewComplexProduct::createProductInformationWindow);
    choice->addWidget(myInfo);
    choice->addStretch(10);
    layout->addLayout(choice);
    layout->addSpacing(10);

    myLabel = new QLabel(KpTR::TRANSLATE(tr("<qt>... or select one of your saved products</qt>"),
                                         tr("@<qt>... oder Wählen Sie ein Produkt aus, welches Sie vorher "
                                            "erstellt und gespeichert haben</qt>")),
                         frame);
    myLabel->setObjectName(QStringLiteral("newProductLabel"));
    myLabel->setWordWrap(true);
    layout->addWidget(myLabel);

    QHBoxLayout* saved = new QHBoxLayout();
    myOpen = makeButton(KpTR::TRANSLATE(tr("Loading saved product..."), tr("@Gespeichertes Produkt laden...")),
                        frame, "open_cpr");
    connect(myOpen, &QAbstractButton::clicked, this, &KpInfoDialogNewComplexProduct::openSavedCPR);
    saved->addWidget(myOpen);
    saved->addStretch(10);
    layout->addLayout(saved);
    layout->addStretch(10);
    return frame;
}

void KpInfoDialogNewComplexProduct::accept()
{
    KpInfoDialog::accept();
    product = nullptr;
    preparedContainer = nullptr;
    KpProductList* catalogue = KpProductList::instance();
    KpAbstractProduct* named = catalogue->findProduct(myProducts->currentText());
    if (!named)
        return;
    std::unique_ptr<KpWizardProductProperty> wizard(KpWizardProductProperty::createFromProductID(
        named->productID(), false, KpWizardProductProperty::NewProduct));
    if (!wizard)
        return;
    const bool ok = wizard->exec() != 0;
    const QString chosenID = wizard->productID;
    wizard.reset();
    if (ok)
        product = catalogue->findProductByID(chosenID);
}

void KpInfoDialogNewComplexProduct::createProductInformationWindow()
{
    QPointer<KpInfoWindowProduct> window = new KpInfoWindowProduct(myProducts->currentText(), this);
    window->exec();
    delete window.data();
}

void KpInfoDialogNewComplexProduct::openSavedCPR()
{
    product = nullptr;
    bool cancelled = false;
    KpCPRContainer* opened = KpCPRContainer::load(cancelled);
    if (cancelled) {
        delete opened;
        return;
    }
    const QString productID = opened ? opened->productID() : QString();
    if (!productID.isEmpty())
        product = KpProductList::instance()->findProductByID(productID);
    if (product) {
        // The cart's rule: a product the lab no longer sells is refused here with a box that
        // names it where the lab sells none of its name, and the dialog stays open for another
        // choice.  Otherwise the cart takes the one of its name the lab sells, and says which
        // once it lets that product in (it may not go with the cart's products).
        if (!KpOrder::instance()->productForLine(product, true)) {
            KpOrder::instance()->productForLine(product);
            opened->remove();
            delete opened;
            product = nullptr;
            return;
        }
    }
    if (!product) {
        // Nothing refers to the folder just unpacked: it goes again.
        if (opened) {
            opened->remove();
            delete opened;
        }
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information, KpTR::TRANSLATE(tr("Open failed."), tr("@Laden nicht möglich.")),
            KpTR::TRANSLATE(tr("The saved product could not be opened. Either the saved product isn´t "
                               "availiable andy longer or the saved file is corrupted."),
                            tr("@Das gespeicherte Produkt konnte nicht geladen werden. Entweder ist das "
                               "dazugehörige Produkt nicht mehr im Sortiment oder die gespeicherte Datei ist "
                               "beschädigt.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    delete preparedContainer;
    preparedContainer = opened;
    QDialog::accept();
}
