#ifndef KPINFODIALOGNEWCOMPLEXPRODUCT_H
#define KPINFODIALOGNEWCOMPLEXPRODUCT_H

// The dialog in which the user chooses a new complex product.
// TODO(main/info): not built yet; running it chooses nothing (no window is shown).

#include <QtWidgets/QDialog>

class KpAbstractProduct;
class KpCPRContainer;

class KpInfoDialogNewComplexProduct : public QDialog
{
    Q_OBJECT
public:
    explicit KpInfoDialogNewComplexProduct(QWidget* parent = nullptr);

    // The chosen product (null when none) and, when one was chosen, its prepared container
    // (null when the product starts empty).
    KpAbstractProduct* chosenProduct() const { return product; }
    KpCPRContainer* container() const { return preparedContainer; }

public slots:
    int exec() override;

private:
    KpAbstractProduct* product = nullptr;
    KpCPRContainer* preparedContainer = nullptr;
};

#endif // KPINFODIALOGNEWCOMPLEXPRODUCT_H
