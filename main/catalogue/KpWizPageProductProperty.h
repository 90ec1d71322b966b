#ifndef KPWIZPAGEPRODUCTPROPERTY_H
#define KPWIZPAGEPRODUCTPROPERTY_H

// The pages of the product-property wizard that narrow the catalogue down to one variant: the
// product families, the products of the chosen family and one page per catalogue property.
// Each builds its widgets afresh when it is entered: a header, the values as radio buttons or
// (more than eight) a combo box, the information picture and text, and a red note when the
// value cannot be changed later.

#include "KpWizard.h"
#include "KpWizardProductProperty.h"

class QButtonGroup;
class QComboBox;
class KpAbstractProduct;
class KpProductProperty;

class KpWizPageProductProperty : public KpWizPage
{
    Q_OBJECT
public:
    explicit KpWizPageProductProperty(KpWizardProductProperty::CallType callType,
                                      QWidget* parent = nullptr);

    void initializePage() override;
    bool isComplete() const override;
    int nextId() const override;

    KpWizardProductProperty::CallType callType() const { return myCallType; }
    QString wizTitle() const { return myTitle; }
    QString wizSubTitle() const { return mySubTitle; }
    QComboBox* comboBox() const { return myCombo; }
    QButtonGroup* buttonGroup() const { return myButtons; }

    // Values that are all integers as written are shown in numeric order; any other list keeps
    // its order. The texts are never changed.
    static QStringList orderValues(const QStringList& values);

public slots:
    virtual QString currentlySelected() const;
    virtual bool isMutableInMain() const { return isMutable(); }
    virtual QStringList values() = 0;
    virtual void setWizTitle(const QString& title) { myTitle = title; }
    virtual void setWizSubTitle(const QString& subTitle) { mySubTitle = subTitle; }
    virtual void selectionChanged();
    virtual QString defaultSelection() const = 0;
    virtual bool isMutable() const = 0;
    void deleteMyObjects() override;

protected:
    KpWizardProductProperty* productWizard() const;
    // The note under the values; empty when there is none.
    QString noteText() const;

    KpWizardProductProperty::CallType myCallType;
    QString infoName;
    QString infoPlugin;

private:
    QString myTitle;
    QString mySubTitle;
    QComboBox* myCombo = nullptr;
    QButtonGroup* myButtons = nullptr;
};

// The product families of the wizard's products.
class KpWizPageProductNames : public KpWizPageProductProperty
{
    Q_OBJECT
public:
    KpWizPageProductNames(KpWizardProductProperty::CallType callType, const QStringList& products,
                          QWidget* parent = nullptr);

    QString currentlySelected() const override;
    QStringList values() override { return genericNames; }
    QString defaultSelection() const override;
    bool isMutable() const override { return false; }
    bool isMutableInMain() const override { return false; }

private:
    QStringList genericNames;
    KpAbstractProduct* product = nullptr;
};

// The products of the chosen family.
class KpWizPageProductGenericNames : public KpWizPageProductProperty
{
    Q_OBJECT
public:
    explicit KpWizPageProductGenericNames(KpWizardProductProperty::CallType callType,
                                          QWidget* parent = nullptr);

    void initializePage() override;
    QString currentlySelected() const override;
    QStringList values() override;
    QString defaultSelection() const override;
    bool isMutable() const override { return false; }
    bool isMutableInMain() const override { return false; }

private:
    KpAbstractProduct* product() const;
};

// One catalogue property: the values the products matching the earlier choices still have.
class KpWizPageProperty : public KpWizPageProductProperty
{
    Q_OBJECT
public:
    KpWizPageProperty(KpWizardProductProperty::CallType callType, KpProductProperty* property,
                      KpAbstractProduct* startProduct, QWidget* parent = nullptr);

    void initializePage() override;
    QStringList values() override;
    QString defaultSelection() const override;
    bool isMutable() const override;
    bool isMutableInMain() const override;
    KpProductProperty* property() const { return myProperty; }

private:
    KpProductProperty* myProperty;
    KpAbstractProduct* startProduct;
};

#endif // KPWIZPAGEPRODUCTPROPERTY_H
