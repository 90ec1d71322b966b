#ifndef KPINFODIALOGNEWCOMPLEXPRODUCT_H
#define KPINFODIALOGNEWCOMPLEXPRODUCT_H

#include "KpInfoDialog.h"

class KpAbstractProduct;
class KpCPRContainer;
class QAbstractButton;
class QComboBox;
class QLabel;

// The add-item dialog: the user picks a complex product of the catalogue (specified next in
// the product-property wizard) or opens a saved product.  It changes nothing in the cart; the
// opener reads the chosen product and the opened container after exec().
class KpInfoDialogNewComplexProduct : public KpInfoDialog
{
    Q_OBJECT
public:
    explicit KpInfoDialogNewComplexProduct(QWidget* parent = nullptr, const char* name = nullptr);
    ~KpInfoDialogNewComplexProduct() override;

    // The chosen product (null when none) and, for a saved product, the working folder it was
    // opened into (null for a new product).  The opener takes over the container.
    KpAbstractProduct* chosenProduct() const { return product; }
    KpCPRContainer* container() const { return preparedContainer; }
    QComboBox* productBox() const { return myProducts; }

public slots:
    // OK: closes the dialog, then runs the product-property wizard for the chosen name.
    void accept() override;
    // "Product information": the product window for the name in the list.
    virtual void createProductInformationWindow();
    // "Loading saved product...": asks for a saved-product file and opens it.
    virtual void openSavedCPR();

protected:
    QWidget* createContent(QWidget* parent) override;

private:
    KpAbstractProduct* product = nullptr;
    KpCPRContainer* preparedContainer = nullptr;
    QLabel* myLabel = nullptr;
    QComboBox* myProducts = nullptr;
    QAbstractButton* myInfo = nullptr;
    QAbstractButton* myOpen = nullptr;
};

#endif // KPINFODIALOGNEWCOMPLEXPRODUCT_H
