#ifndef KPINFOWINDOWPRODUCT_H
#define KPINFOWINDOWPRODUCT_H

#include "KpInfoWindow.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class KpAbstractProduct;
class QTextBrowser;

// The product information window of one product name: picture, the pixel size for the best
// print quality, an orientation restriction, the description text and, when prices are to be
// shown, the prices of the product's variants.  A description that is a web address makes
// the window a link: exec() opens the address in the web browser and shows nothing.
class KpInfoWindowProduct : public KpInfoWindow
{
    Q_OBJECT
public:
    KpInfoWindowProduct(QString productName, QWidget* parent = nullptr, const char* name = nullptr);

    QString productName() const { return myProductName; }
    QString productText() const { return myProductText; }
    QString productID() const { return myProductID; }
    QTextBrowser* pageBrowser() const { return myBrowser; }

    // Whether the page shows prices; an opener may set it before exec().
    bool showPrices = true;
    // The product of the cart line that opens the window: its prices are the ones shown.
    void setLineProductID(const QString& productID) { myLineProductID = productID; }
    // The widest picture the page shows at its own size; a wider one is scaled down to it.
    static int maximumPictureWidth(int viewportWidth);

    // The web address of a description that begins with "http": the description followed by
    // the percent-encoded product name, as https (plain http only to this computer).  An
    // invalid address when it is none of these.
    static QUrl productAddress(const QString& productText, const QString& productName);

public slots:
    int exec() override;
    virtual QString createProductScreen();
    virtual void appendPriceStringList(QStringList& parts, QList<KpAbstractProduct*> products);

protected:
    QWidget* createContent(QWidget* parent) override;
    int defaultHeight() override;
    void showEvent(QShowEvent* event) override;

private:
    QString myProductName;
    QString myProductText;
    QString myProductID;
    QString myLineProductID;
    QTextBrowser* myBrowser = nullptr;
};

#endif
