/*
 * Runs the wizard that leads from a theme, a family or a product id to one product id. Static
 * factories create the wizard and add its pages in visiting order; exec then starts at the first
 * page that has something to decide. nextId passes over product pages with fewer than two values
 * and jumps to the summary once the theme names a product. The wizard keeps no copy of the chosen
 * properties: collectProperties and collectProductIDs read the pages each time. productID can hold
 * the starting product, then a theme's product, and after accept the result.
 */
#include "KpWizardProductProperty.h"

#include <algorithm>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpProductProperty.h"
#include "KpTR.h"
#include "KpTheme.h"
#include "KpWizPageAutoFill.h"
#include "KpWizPageProductProperty.h"
#include "KpWizPageSummary.h"

#include <QtCore/QDebug>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

// The window active at creation becomes the parent and deletes the wizard with itself; with no
// active window the wizard has no owner but the caller.
KpWizardProductProperty::KpWizardProductProperty(CallType callType)
    : KpWizard(QApplication::activeWindow()), myCallType(callType)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Assistant for product properties"),
                                   tr("@Assistent für Produkteigenschaften")));
    setMinimumHeight(500);
    setMaximumHeight(600);
    setWizardStyle(QWizard::ClassicStyle);
}

// QWizard numbers the pages upwards from 0 when they are all added this way. firstNonEmptyPageId
// and deleteSelectionsAfterPageID count up until no page answers, so a gap in the ids would end
// their loops early.
int KpWizardProductProperty::addWizPage(KpWizPage* page)
{
    const int id = addPage(page);
    page->pageId = id;
    return id;
}

// ---- creation ------------------------------------------------------------------------------

KpWizardProductProperty* KpWizardProductProperty::createEasyForID(const QString& productID)
{
    // Just the two auto-fill pages, without property pages or summary; the result then comes from
    // the strategy page.
    auto* wizard = new KpWizardProductProperty(NewProduct);
    wizard->productID = productID;
    wizard->setupPagesEasy();
    return wizard;
}

KpWizardProductProperty* KpWizardProductProperty::createUpdateProperties(const QString& productID,
                                                                         bool autofill)
{
    auto* wizard = new KpWizardProductProperty(UpdateProperties);
    wizard->productID = productID;
    wizard->setObjectName(QStringLiteral("productPropertyWizard"));
    wizard->setupPages(autofill);
    return wizard;
}

KpWizardProductProperty* KpWizardProductProperty::fromList(const QStringList& names,
                                                           bool autofill, CallType callType,
                                                           const QString& plugin,
                                                           bool withThemes,
                                                           const QString& category)
{
    auto* wizard = new KpWizardProductProperty(callType);
    if (withThemes)
        wizard->setupPagesForThemes(plugin, category);
    // An empty list does not reach setupPages, which sets pagesBuilt, so exec returns 0 without
    // showing anything, even if a theme page was added. The caller still gets a wizard, not null.
    if (!wizard->setupPageProductNames(names))
        return wizard;
    wizard->setupPageProductGenericName();
    wizard->setupPages(autofill);
    return wizard;
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductList(const QStringList& names,
                                                                        bool autofill,
                                                                        CallType callType)
{
    return fromList(names, autofill, callType, QString(), false, QString());
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductList(const QStringList& names,
                                                                        bool autofill,
                                                                        const QString& plugin,
                                                                        CallType callType)
{
    return fromList(names, autofill, callType, plugin, true, QString());
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductList(const QStringList& names,
                                                                        bool autofill,
                                                                        const QString& plugin,
                                                                        const QString& category)
{
    return fromList(names, autofill, NewProduct, plugin, true, category);
}

// Just the name is passed on, not the id, so the property pages get no starting product and the
// choice is not bound to this one id. Null for an unknown id, which callers have to check.
KpWizardProductProperty* KpWizardProductProperty::createFromProductID(const QString& productID,
                                                                      bool autofill,
                                                                      CallType callType)
{
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(productID);
    if (!product) {
        qWarning().noquote()
            << QStringLiteral("KpWizardProductProperty::createFromProductID: nonexistent "
                              "productID: %1")
                   .arg(productID);
        return nullptr;
    }
    return createFromProductList(QStringList{ product->name() }, autofill, callType);
}

KpWizardProductProperty* KpWizardProductProperty::createFromGenericName(const QString& name,
                                                                        bool autofill)
{
    return createFromProductID(KpProductList::instance()->productIDForGenericName(name), autofill,
                               NewProduct);
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductType(const QString& type,
                                                                        bool autofill)
{
    return createFromProductList(KpProductList::instance()->productsForProductType(type),
                                 autofill, NewProduct);
}

KpWizardProductProperty* KpWizardProductProperty::createFromPluginType(const QString& type,
                                                                       bool autofill)
{
    return createFromProductList(KpProductList::instance()->productsForPluginType(type), autofill,
                                 NewProduct);
}

KpWizardProductProperty* KpWizardProductProperty::createFromPlugin(const QString& plugin,
                                                                   bool autofill)
{
    return createFromProductList(KpProductList::instance()->productsForPlugin(plugin), autofill,
                                 plugin, NewProduct);
}

KpWizardProductProperty* KpWizardProductProperty::createFromPluginWithThemeCategory(
    const QString& plugin, bool autofill, const QString& category)
{
    return createFromProductList(KpProductList::instance()->productsForPlugin(plugin), autofill,
                                 plugin, category);
}

// ---- building the pages --------------------------------------------------------------------

void KpWizardProductProperty::setupPagesForThemes(const QString& plugin, const QString& category)
{
    // Without a theme directory no theme page is added; the wizard then starts with the product
    // pages and selectedTheme stays empty.
    if (KpTheme::determinePluginDirectoryPath(plugin).isEmpty())
        return;
    themePage = new KpWizPageThemeSelection(plugin, category);
    addWizPage(themePage);
    connect(this, &QWizard::currentIdChanged, this,
            &KpWizardProductProperty::toggleDownloadButton);
}

bool KpWizardProductProperty::setupPageProductNames(const QStringList& names)
{
    if (names.isEmpty()) {
        qWarning("Interner Fehler: Produktliste leer");
        return false;
    }
    namesPage = new KpWizPageProductNames(NewProduct, names);
    addWizPage(namesPage);
    return true;
}

void KpWizardProductProperty::setupPageProductGenericName()
{
    genericNamesPage = new KpWizPageProductGenericNames(myCallType);
    addWizPage(genericNamesPage);
}

void KpWizardProductProperty::setupPages(bool autofill)
{
    KpProductList* catalogue = KpProductList::instance();
    const QList<KpProductProperty*> properties = catalogue->sortedNonGlobalProperties();
    KpAbstractProduct* start = productID.isEmpty() ? nullptr : catalogue->findProductByID(productID);
    propertyPages.clear();
    bool skippedPages = false;
    for (KpProductProperty* property : properties) {
        // With auto-fill, the page for "pages" is replaced by the files and strategy pages, which
        // come after the remaining properties. For the properties format, pages and paper,
        // following two earlier pages 0 and 1, this gives format 2, paper 3, files 4, strategy 5
        // and summary 6, and propertyPages holds 2 and 3.
        if (autofill && property->internalName == QLatin1String("pages")) {
            skippedPages = true;
            continue;
        }
        propertyPages << addWizPage(new KpWizPageProperty(myCallType, property, start));
    }
    if (skippedPages)
        setupPagesEasy();
    summary = new KpWizPageSummary(myCallType == UpdateProperties);
    addWizPage(summary);
    pagesBuilt = true;
}

void KpWizardProductProperty::setupPagesEasy()
{
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    filesPage = new KpWizPageAutoFillFiles(QStringLiteral("no_plugin"),
                                           config && config->wizardProductShowDoNotUseAutoFill());
    addWizPage(filesPage);
    strategyPage = new KpWizPageAutoFillStrategy;
    addWizPage(strategyPage);
    pagesBuilt = true;
}

// ---- running -------------------------------------------------------------------------------

int KpWizardProductProperty::exec()
{
    // 0 and 1 equal Rejected and Accepted of QDialog: without built pages the call counts as
    // cancelled, with nothing to ask as finished. accept does not run in either case.
    if (!pagesBuilt)
        return 0;
    const int start = firstNonEmptyPageId(0);
    if (start == -1)
        return 1;
    setStartId(start);
    return KpWizard::exec();
}

// Replaces Qt's own page order, so the next id follows from the choices made so far. -1 tells Qt
// that the current page is the last.
int KpWizardProductProperty::nextId() const
{
    return firstNonEmptyPageId(currentId() + 1);
}

int KpWizardProductProperty::firstNonEmptyPageId(int id) const
{
    // The id runs upwards until a page needs the customer. Pages that are neither the files page
    // nor a product page, such as themes and summary, are shown. A product page with one value,
    // say just "A4", or with none is passed over; two values stop the search.
    for (; page(id); ++id) {
        QWizardPage* current = page(id);
        if (current == filesPage) {
            if (page(id + 1) == strategyPage || themeChosen() || id == 0)
                return id;
            qDebug().noquote()
                << "KpWizardProductProperty::firstNonEmptyPageId --- Skip KpWizPageAutoFillFiles; "
                   "pageID="
                << id;
            continue;
        }
        auto* product = qobject_cast<KpWizPageProductProperty*>(current);
        if (!product)
            return id;
        // A theme with its own product leaves nothing to choose, so the first product page met
        // sends the wizard straight to the summary, past the properties and the auto-fill pages.
        if (themeNamesProduct())
            return summary ? summary->pageId : -1;
        if (product->values().size() > 1)
            return id;
    }
    return -1;
}

// Pages after the given id lose their content and with it their old answers. With id 2, pages 0 to
// 2 stay and 3 onwards are cleared, up to the summary, where the loop ends.
void KpWizardProductProperty::deleteSelectionsAfterPageID(int id)
{
    for (int i = 0; page(i) && page(i) != summary; ++i) {
        if (i <= id)
            continue;
        if (auto* p = qobject_cast<KpWizPage*>(page(i)))
            p->deleteMyObjects();
    }
}

QString KpWizardProductProperty::collectGenericName() const
{
    return namesPage ? namesPage->currentlySelected() : QString();
}

// upToPageId is exclusive: with property pages 2, 3 and 4, passing 4 collects 2 and 3. -1 matches
// no page and collects from all of them. A null value means no answer and adds no condition; an
// empty but non-null value is kept.
QMap<QString, QString> KpWizardProductProperty::collectProperties(int upToPageId) const
{
    QMap<QString, QString> chosen;
    for (int id : propertyPages) {
        if (id == upToPageId)
            break;
        auto* p = qobject_cast<KpWizPageProperty*>(page(id));
        if (!p)
            continue;
        const QString value = p->currentlySelected();
        if (!value.isNull())
            chosen.insert(p->property()->name, value);
    }
    return chosen;
}

QStringList KpWizardProductProperty::collectProductIDs(int upToPageId) const
{
    // A theme that names its product decides it; one that names none leaves the choice to the
    // pages.
    if (themeNamesProduct())
        return QStringList{ productID };
    KpProductList* catalogue = KpProductList::instance();
    QString name;
    // Without a page for the family's products, as in the update wizard, the name comes from the
    // product the wizard was opened for; with neither, it stays empty.
    if (genericNamesPage) {
        name = genericNamesPage->currentlySelected();
    } else if (KpAbstractProduct* product = catalogue->findProductByID(productID)) {
        name = product->name();
    }
    // Only products the lab sells are chosen: a variant it still lists but no longer sells
    // offers no values and is no result.
    QStringList ids = catalogue->findProductIDsByProperties(name, collectProperties(upToPageId));
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [catalogue](const QString& id) { return !catalogue->offeredProduct(id); }),
              ids.end());
    return ids;
}

// Called by the summary page and again by accept, so repeated calls must be harmless. The
// auto-fill strategy page takes precedence over the collected choices; an empty id from it is
// filtered out in accept.
QStringList KpWizardProductProperty::finalProductIDs()
{
    // A theme with its own product passes the auto-fill pages over: its product is the result.
    if (themeNamesProduct())
        return QStringList{ productID };
    if (strategyPage) {
        myStyle = strategyPage->style();
        return QStringList{ strategyPage->productID() };
    }
    return collectProductIDs(-1);
}

void KpWizardProductProperty::accept()
{
    const bool productOfTheTheme = themeNamesProduct();
    QStringList ids = finalProductIDs();
    // An empty id stands for no product. Removing it here leads to the message below instead of an
    // accepted wizard without a result.
    ids.removeAll(QString());
    // For a theme's product, productID was already set by setSelectedTheme, so there is nothing to
    // pick.
    if (!productOfTheTheme) {
        if (ids.size() > 1)
            qWarning().noquote() << QStringLiteral("Several Products (%1) found matching, using "
                                                   "only first.")
                                        .arg(ids.size());
        if (ids.isEmpty()) {
            // The customer is told and stays in the wizard to choose again.
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Warning,
                KpTR::TRANSLATE(tr("Product selection."), tr("@Produktauswahl.")),
                KpTR::TRANSLATE(tr("Product is not available."),
                                tr("@Produkt ist leider nicht verfügbar.")),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        productID = ids.first();
    }
    KpWizard::accept();
}

// ---- results -------------------------------------------------------------------------------

QString KpWizardProductProperty::selectedTheme() const
{
    return themePage ? themeName : QString();
}

QStringList KpWizardProductProperty::autoFillFiles(bool sorted) const
{
    if (!filesPage)
        return QStringList();
    // With a theme the product is filled only with pictures the customer chose. A files page
    // the customer went through is a choice, also of its start folder; one that the theme made
    // the wizard pass over is none.
    if (themeChosen() && !filesPage->picturesChosen() && !visitedIds().contains(filesPage->pageId))
        return QStringList();
    return filesPage->autoFillFiles(sorted);
}

// False for the wizard of createEasyForID, which has no summary.
bool KpWizardProductProperty::updateAll() const
{
    return summary && summary->updateAll();
}

// ---- themes --------------------------------------------------------------------------------

QString KpWizardProductProperty::selectedThemeButtonName() const
{
    if (!themeChosen())
        return QString();
    // Must match the object names set in KpWizPageThemeSelection::setUpThemesLayout character for
    // character, or the chosen theme is not found in a rebuilt list.
    return themePlugin + QLatin1Char('/') + themeName + QLatin1Char('/') + myThemeCategory;
}

void KpWizardProductProperty::setSelectedThemeProxySlot(QAbstractButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    KpTheme* theme = nullptr;
    if (name.isEmpty()) {
        theme = new KpTheme();
    } else {
        // "a/b/c" gives plug-in a, theme b and category c. value returns an empty string for a
        // missing part, so a shorter name is accepted too.
        const QStringList parts = name.split(QLatin1Char('/'));
        theme = new KpTheme(parts.value(0), parts.value(1), parts.value(2));
    }
    setSelectedTheme(theme);
}

// Takes ownership: the strings are read out, then the theme is deleted, so callers must not touch
// it afterwards. productID is overwritten at every choice, which is how a theme comes to name its
// product. Null changes nothing.
void KpWizardProductProperty::setSelectedTheme(KpTheme* theme)
{
    if (!theme)
        return;
    themeName = theme->themeName();
    themePlugin = theme->pluginName();
    myThemeCategory = theme->category();
    productID = theme->entry(QStringLiteral("productid"));
    delete theme;
}

void KpWizardProductProperty::toggleDownloadButton(int id)
{
    setOption(QWizard::HaveCustomButton1, themePage && id == themePage->pageId);
}

// ---- checking ------------------------------------------------------------------------------

void KpWizardProductProperty::debugWizard() const
{
    // Internal# is the pageId stored by addWizPage and equals Page# there; -1 stands for a page
    // that is not a product page.
    for (int id : pageIds()) {
        QWizardPage* p = page(id);
        auto* product = qobject_cast<KpWizPageProductProperty*>(p);
        auto* property = qobject_cast<KpWizPageProperty*>(p);
        qDebug().noquote() << QStringLiteral("Page# %1  Internal#%2  ClassName: %3 %4")
                                  .arg(id)
                                  .arg(product ? product->pageId : -1)
                                  .arg(QLatin1String(p->metaObject()->className()),
                                       property ? QStringLiteral("Property: %1")
                                                      .arg(property->property()->name)
                                                : QString());
    }
}
