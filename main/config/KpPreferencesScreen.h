#ifndef KPPREFERENCESSCREEN_H
#define KPPREFERENCESSCREEN_H

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class KpAspectRatioComboBox;
class KpCustomer;
class KpLineEdit;

// The preferences dialog: slide-show interval and price-list update at start, the default
// product and aspect ratio of new cart lines and the two cart confirmations, the HTTP proxy
// with a connection test, the customer's billing address and the data folder. It shows the
// user settings each time it is run and writes them back only on OK.
class KpPreferencesScreen : public QDialog
{
    Q_OBJECT
public:
    explicit KpPreferencesScreen(QWidget* parent = nullptr, const char* name = nullptr);
    ~KpPreferencesScreen() override;

    // Reloads the billing address and the two cart check boxes.
    void initShow();
    // Refills the product box and selects the preferred product (else the first).
    void fill();
    // Writes the proxy fields and the choice into the user settings (in memory) and installs
    // the proxy. A stored choice "sys" stays unless the choice was changed.
    void saveProxy();

public slots:
    virtual void save();
    virtual void browse();
    virtual void show();
    int exec() override;
    virtual void testNetwork();
    // Runs the dialog on its shopping-cart page.
    virtual int execOnShoppingCartScreen();

protected:
    // Asks the order server whether it answers (the connection test).
    virtual bool pingServer();
    // Asks for the new data folder; empty when none was chosen.
    virtual QString askForFolder();

private:
    QWidget* createGeneralPage();
    QWidget* createShoppingCartPage();
    QWidget* createNetworkPage();
    QWidget* createBillingAddressPage();
    QWidget* createDirectoryPage();
    QPushButton* createButton(const QString& text, QWidget* parent, const char* name);

    QTabWidget* tabs = nullptr;
    QWidget* shoppingCartPage = nullptr;
    QWidget* billingAddressPage = nullptr;
    QSpinBox* diashowInterval = nullptr;
    QCheckBox* updateAtStart = nullptr;
    QComboBox* products = nullptr;
    // The default product the box showed when it was filled: OK changes the default only when
    // the customer chose another.
    QString shownDefaultProduct;
    KpAspectRatioComboBox* aspectRatios = nullptr;
    QCheckBox* warnLineDelete = nullptr;
    QCheckBox* warnDoubleImage = nullptr;
    QRadioButton* noProxy = nullptr;
    QRadioButton* myProxy = nullptr;
    QGroupBox* proxyBox = nullptr;
    KpLineEdit* proxyHost = nullptr;
    KpLineEdit* proxyPort = nullptr;
    KpLineEdit* proxyLogin = nullptr;
    KpLineEdit* proxyPassword = nullptr;
    QLabel* rootDirectory = nullptr;
    KpCustomer* customer = nullptr;
    QString storedProxyChoice;
};

#endif
