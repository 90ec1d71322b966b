#ifndef KPWIZARDPRODUCTPROPERTY_H
#define KPWIZARDPRODUCTPROPERTY_H

// The product-property wizard: leads from a product family (or a theme of a product plug-in)
// through one page per product property, optionally a picture source with page count and
// style for automatic filling, to exactly one product variant, shown with its price.

#include "KpWizard.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

class QAbstractButton;
class KpTheme;
class KpWizPageAutoFillFiles;
class KpWizPageAutoFillStrategy;
class KpWizPageProductGenericNames;
class KpWizPageProductNames;
class KpWizPageSummary;
class KpWizPageThemeSelection;

class KpWizardProductProperty : public KpWizard
{
    Q_OBJECT
public:
    enum CallType { NewProduct = 0, UpdateProperties = 1 };

    // Each answers a new wizard owned by the caller (createFromProductID: null for an unknown
    // product).
    static KpWizardProductProperty* createEasyForID(const QString& productID);
    static KpWizardProductProperty* createUpdateProperties(const QString& productID,
                                                           bool autofill);
    static KpWizardProductProperty* createFromProductList(const QStringList& names,
                                                          bool autofill, CallType callType);
    static KpWizardProductProperty* createFromProductList(const QStringList& names,
                                                          bool autofill, const QString& plugin,
                                                          CallType callType);
    static KpWizardProductProperty* createFromProductList(const QStringList& names,
                                                          bool autofill, const QString& plugin,
                                                          const QString& category);
    static KpWizardProductProperty* createFromProductID(const QString& productID, bool autofill,
                                                        CallType callType);
    static KpWizardProductProperty* createFromGenericName(const QString& name, bool autofill);
    static KpWizardProductProperty* createFromProductType(const QString& type, bool autofill);
    static KpWizardProductProperty* createFromPluginType(const QString& type, bool autofill);
    static KpWizardProductProperty* createFromPlugin(const QString& plugin, bool autofill);
    static KpWizardProductProperty* createFromPluginWithThemeCategory(const QString& plugin,
                                                                      bool autofill,
                                                                      const QString& category);

    // ---- results, read after exec ----
    // The product ID the wizard starts from and, after Finish, the one chosen.
    QString productID;
    QString selectedTheme() const;
    QString themeCategory() const { return myThemeCategory; }
    QString style() const { return myStyle; }
    QStringList autoFillFiles(bool sorted) const;
    bool updateAll() const;

    // ---- queries of the pages ----
    CallType callType() const { return myCallType; }
    bool hasPages() const { return pagesBuilt; }
    QString collectGenericName() const;
    QMap<QString, QString> collectProperties(int upToPageId) const;
    QStringList collectProductIDs(int upToPageId) const;
    QStringList finalProductIDs();
    int firstNonEmptyPageId(int id) const;
    void deleteSelectionsAfterPageID(int id);
    void debugWizard() const;
    bool themeChosen() const { return !themeName.isEmpty(); }
    // The object name of the theme page's button of the chosen theme; empty without a theme.
    QString selectedThemeButtonName() const;
    // A theme is chosen and names its product: the product pages are passed over.
    bool themeNamesProduct() const { return themeChosen() && !productID.isEmpty(); }

    int nextId() const override;

    KpWizPageSummary* summaryPage() const { return summary; }
    KpWizPageThemeSelection* themeSelectionPage() const { return themePage; }
    KpWizPageAutoFillFiles* autoFillFilesPage() const { return filesPage; }
    KpWizPageAutoFillStrategy* autoFillStrategyPage() const { return strategyPage; }
    QList<int> propertyPageIds() const { return propertyPages; }

public slots:
    int exec() override;
    void accept() override;
    virtual void setSelectedThemeProxySlot(QAbstractButton* button);
    virtual void setSelectedTheme(KpTheme* theme);
    virtual void toggleDownloadButton(int id);

private:
    explicit KpWizardProductProperty(CallType callType);

    int addWizPage(KpWizPage* page);
    void setupPagesForThemes(const QString& plugin, const QString& category);
    bool setupPageProductNames(const QStringList& names);
    void setupPageProductGenericName();
    void setupPages(bool autofill);
    void setupPagesEasy();
    static KpWizardProductProperty* fromList(const QStringList& names, bool autofill,
                                             CallType callType, const QString& plugin,
                                             bool withThemes, const QString& category);

    CallType myCallType;
    KpWizPageProductNames* namesPage = nullptr;
    KpWizPageProductGenericNames* genericNamesPage = nullptr;
    QList<int> propertyPages;
    KpWizPageSummary* summary = nullptr;
    KpWizPageThemeSelection* themePage = nullptr;
    KpWizPageAutoFillFiles* filesPage = nullptr;
    KpWizPageAutoFillStrategy* strategyPage = nullptr;
    bool pagesBuilt = false;
    QString themePlugin;
    QString themeName;
    QString myThemeCategory;
    QString myStyle;
};

#endif // KPWIZARDPRODUCTPROPERTY_H
