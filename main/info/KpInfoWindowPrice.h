#ifndef KPINFOWINDOWPRICE_H
#define KPINFOWINDOWPRICE_H

#include "KpInfoWindow.h"

#include <QMap>
#include <QStringList>

class QLabel;
class QTabWidget;
class QTextBrowser;

// The lab's price list: a header with the date of the price list and a button that runs the
// price-list update, and below it an HTML table with one row per product name and its unit
// price.  Depending on the configuration ("pricelist_tabbed_layout") the table is one page or
// one tab per price-list category.  Built on the first show; from then on it follows every
// price-list update, and every reopening rebuilds the tables from the current catalogue.
class KpInfoWindowPrice : public KpInfoWindow
{
    Q_OBJECT
public:
    explicit KpInfoWindowPrice(QWidget* parent = nullptr, const char* name = nullptr);

    QLabel* lastUpdateLabel() const { return myLastUpdateLabel; }
    QTextBrowser* priceBrowser() const { return myPriceBrowser; }
    QTabWidget* tabWidget() const { return myTabWidget; }
    QMap<QString, QTextBrowser*> tabBrowsers() const { return myTabBrowsers; }

    // The price table of the names (the whole page, from the picture above to "</qt>").
    QString createBrowserContentString(const QStringList& names);
    // The table of every deliverable product.
    QString createBrowserContentString();
    // The text of "price.txt" for below the table, its closing "</qt>" removed.
    QString fetchContentOfTxtFile();
    // An image tag for the icon of that name; empty when there is no such icon.
    static QString insertPicture(const QString& name);
    // An amount of cents as "12,50" (negative "-0,50"); "–" for -1 (no product of the name).
    static QString money(int cents);

public slots:
    // Runs the price-list update; the new prices arrive through the catalogue's signal.
    void updateProductList();
    // Rebuilds the tables; a text that is not null also becomes the header's date line.
    void updateBrowserAndLabel(QString txtAndDate);

protected:
    QWidget* createContent(QWidget* parent) override;
    void showEvent(QShowEvent* event) override;
    void createPricelistTabs();
    void fillTabs();
    void lastUpdateSetText(QString text);

private:
    QLabel* myLastUpdateLabel = nullptr;
    QTextBrowser* myPriceBrowser = nullptr;
    QMap<QString, QTextBrowser*> myTabBrowsers;
    QTabWidget* myTabWidget = nullptr;
};

#endif
