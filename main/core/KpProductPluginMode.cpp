/*
 * Opens a cart line in the editor of its plug-in and puts the main window back when the editor is
 * left. addMode() has to run first, because editOrderItem() refuses without its page.
 * editOrderItem() loads the plug-in, records it with the line, lets setupWidget() place editor and
 * tabs, and then passes the product on. While plugin is set, addFiles() forwards pictures and
 * writePendingChanges() queries the editor. prepareLeave() clears this state and reverses the
 * window changes; until it has run, no other editor widget is placed.
 */
#include "KpProductPluginMode.h"

#include "KpAbstractOrder.h"
#include "KpAbstractProduct.h"
#include "KpCPRContainer.h"
#include "KpImage.h"
#include "KpImageDisplay.h"
#include "KpImageIconView.h"
#include "KpLumoraController.h"
#include "KpMainSplitter.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpMoveIconAction.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpPlugin.h"
#include "KpProductPluginInterface.h"
#include "KpProgramMode.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

KpProductPluginMode::KpProductPluginMode() : KpModeFactory() {}

KpProductPluginMode* KpProductPluginMode::instance()
{
    static KpProductPluginMode* mode = new KpProductPluginMode();
    return mode;
}

KpOrderItem* KpProductPluginMode::editedLine() const
{
    return line;
}

KpProgramMode* KpProductPluginMode::addMode()
{
    KpMoveIconAction* move = KpMoveIconAction::instance(observedSubject, mainWindow);
    pageWidget = new QWidget(rightArea);
    pageWidget->setObjectName(QStringLiteral("DummyLayoutWidget"));
    if (rightArea)
        rightArea->addWidget(pageWidget);
    // The empty name keeps the KpProgramMode constructor from adding a menu entry; setupWidget()
    // brings the mode up through changeTo().
    mode = new KpProgramMode(pageWidget, 7, QString(), rightArea, mainWindow, nullptr, nullptr,
                             false);
    mode->setObjectName(QStringLiteral("productPluginMode"));
    if (mainWindow)
        mainWindow->addMode(mode);
    pageSetUp = false;
    // The connections stay in place while no editor is open; addFiles() ignores the names then.
    // The unique type keeps a repeated addMode() from delivering a drop twice.
    connect(move, &KpMoveIconAction::dropped, this, &KpProductPluginMode::addFiles,
            Qt::UniqueConnection);
    if (KpImageIconView* view = KpLumoraController::instance()->sourceIconView)
        connect(view, &KpImageIconView::addingFiles, this, &KpProductPluginMode::addFiles,
                Qt::UniqueConnection);
    return mode;
}

KpProductPluginInterface* KpProductPluginMode::pluginForOrderItem(KpOrderItem* item)
{
    if (!item) {
        qDebug() << "KpProductPluginMode::editOrderItem: newItem == 0, this should not happen";
        return nullptr;
    }
    // Each round looks up the product again and tries to load its plug-in. The loop ends with a
    // loaded plug-in, a missing product, an update that needs a restart, or a user who cancels or
    // takes the browser. A failed download comes round to the same question.
    for (;;) {
        KpAbstractProduct* product = item->productObject();
        if (!product) {
            qWarning().noquote() << "KpProductPluginMode::pluginForOrderItem --- WARNING: the line"
                                 << "has no product of the price list:" << item->productID();
            return nullptr;
        }
        const QString name = product->pluginName();
        const int minimum = product->pluginVersion();
        const QString address = product->pluginUrl();
        if (KpProductPluginInterface* loaded = KpPlugin::load(name, minimum))
            return loaded;

        qWarning().noquote() << QStringLiteral("MISSING PLUGIN %1").arg(name);
        QString pattern = QStringLiteral("<qt>") +
                       KpTR::TRANSLATE(
                           tr("Editing this product needs a plugin which is not included in "
                              "this version of the program or it is out-of-date (plugin "
                              "'%1').<br><br>You can download the plugin without exiting the "
                              "program."),
                           tr("@Um dieses Produkt zu bearbeiten, wird ein Plugin benötigt, "
                              "welches in Ihrer Installation nicht vorhanden ist oder in einer "
                              "veralteten Version vorliegt (Plugin '%1').<br><br>Sie können das "
                              "benötigte Plugin herunterladen, ohne das Programm zu beenden."));
        // The same test decides below whether the browser button exists, so text and button appear
        // together.
        if (!address.isEmpty())
            pattern += QStringLiteral("<br><br>Sie können dieses Produkt alternativ über den "
                                   "Webbrowser bestellen. Auch hier wird dieses Programm nicht "
                                   "beendet.");
        pattern += QStringLiteral("</qt>");
        const KpPLUGIN::KpMessageText text = KpPLUGIN::KpMessageText::fill(pattern, name);

        KpPLUGIN::KpMessageBox box(QMessageBox::Question,
                                   KpTR::TRANSLATE(tr("Plugin missing."),
                                                   tr("@Fehlendes Plugin.")),
                                   text, QMessageBox::Cancel, QMessageBox::NoButton);
        QPushButton* download = box.addButton(
            KpTR::TRANSLATE(tr("Download Plugin"), tr("@Plugin herunterladen")),
            QMessageBox::AcceptRole);
        QPushButton* browser = nullptr;
        if (!address.isEmpty())
            browser = box.addButton(KpTR::TRANSLATE(tr("Start web browser"),
                                                    tr("@Webbrowser starten")),
                                    QMessageBox::AcceptRole);
        box.exec();
        // Both added buttons carry AcceptRole, so the role cannot tell them apart; the clicked
        // button itself can.
        QAbstractButton* clicked = box.clickedButton();
        if (clicked && clicked == download) {
            // Example: the line needs 40906 while 40800 is loaded. load() answers null, the
            // download installs the new copy, and loadedOlderThan() is still true because the old
            // library stays in memory. Another round would only ask the same question again, so
            // the loop is left here.
            if (KpPlugin::download(name, minimum) && KpPlugin::loadedOlderThan(name, minimum)) {
                // The old version is still in use in this run: the new one is installed and
                // takes over at the next start.
                KpPLUGIN::KpMessageBox::msgBox(
                    QMessageBox::Information,
                    KpTR::TRANSLATE(tr("Plugin updated."), tr("@Plugin aktualisiert.")),
                    KpPLUGIN::KpMessageText::fill(
                        KpTR::TRANSLATE(
                            tr("The new version of the plugin '%1' has been installed. Please start "
                               "the program again to edit this product."),
                            tr("@Die neue Version des Plugins '%1' wurde installiert. Bitte starten "
                               "Sie das Programm neu, um dieses Produkt zu bearbeiten.")),
                        name),
                    QMessageBox::Ok, QMessageBox::Ok);
                return nullptr;
            }
            continue;
        }
        if (clicked && browser && clicked == browser)
            KpLumoraController::instance()->openLink(address);
        return nullptr;
    }
}

bool KpProductPluginMode::editOrderItem(KpOrderItem* item,
                                        KpPLUGIN::KpNewComplexProductParameter* parameter)
{
    // An edition without the product-editor mode has no page for the editor: opening would
    // leave the plug-in's tabs on the left with no editor beside them.
    if (!pageWidget) {
        qWarning() << "KpProductPluginMode::editOrderItem --- WARNING: this edition has no"
                      " product-editor mode; the line is not opened.";
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(tr("This product cannot be edited in this version of the program."),
                            tr("@Dieses Produkt kann in dieser Programmversion nicht bearbeitet "
                               "werden.")),
            QString(), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // A line without a working folder (none could be made) is not opened: the editor would
    // write the product's files where the program happens to run.
    if (!item || !item->container() || !item->container()->isValid()) {
        qWarning() << "KpProductPluginMode::editOrderItem --- WARNING: the line has no working"
                      " folder; it is not opened.";
        KpCPRContainer::tellFolderNotMade();
        return false;
    }
    KpProductPluginInterface* loaded = pluginForOrderItem(item);
    if (!loaded)
        return false;
    // Set only after the checks have passed, so a refused line leaves the mode's plugin and line
    // as they were.
    plugin = loaded;
    line = item;

    // The caller owns this dialog, and the unique_ptr removes it on return, so the value need not
    // reach the maximum of 3.
    std::unique_ptr<QProgressDialog> progress(KpPlugin::createProgressDialog(
        KpTR::TRANSLATE(tr("Preparing editor ..."), tr("@Editor aufbauen ...")), 3));
    progress->setValue(0);
    setupWidget(loaded);
    if (QWidget* buttons = KpLumoraController::instance()->bottomButtons)
        buttons->hide();
    progress->setValue(1);

    const QDir container = item->container() ? item->container()->dir() : QDir();
    loaded->edit(item->productID(), container, parameter);
    return true;
}

void KpProductPluginMode::setupWidget(KpProductPluginInterface* active)
{
    if (!active)
        return;
    // The flag stays true until prepareLeave(), so a further line opened before that keeps the
    // editor widget and tabs already in place.
    if (pageSetUp) {
        // The editor is set up already: its page is shown again.
        if (mode)
            mode->changeTo();
        return;
    }
    pageSetUp = true;

    if (pageWidget) {
        QWidget* editor = active->layoutWidget(pageWidget);
        auto* layout = new QVBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (editor)
            layout->addWidget(editor);
        // QWidget::setLayout() does not replace an existing layout, so an old one has to go first.
        // One can still be there when a line is opened before the deleteLater() of prepareLeave()
        // has taken effect. Deleting a layout leaves its widgets alive.
        delete pageWidget->layout();
        pageWidget->setLayout(layout);
    }

    KpMainSplitter* splitter = KpMainSplitter::hasInstance() ? KpMainSplitter::instance() : nullptr;
    QWidget* left = splitter ? splitter->contentLeft() : nullptr;
    QWidget* tabs = active->addTabs(left);
    // Getting the left widget itself back means there is no separate tab widget to add. Without a
    // splitter left is null, and a null answer takes this branch too.
    if (tabs == left) {
        active->setTabWidget(nullptr);
    } else {
        if (splitter)
            splitter->addTabLeft(tabs);
        active->setTabWidget(tabs);
    }

    // The special menus, the mode menu and the splitter side changed from here on are set back in
    // prepareLeave(); a step added here needs its counterpart there.
    if (mainWindow)
        mainWindow->hideSpecialMenues();
    // The editor is left through its own ways: the mode menu is greyed out as the Album menu.
    if (QMenu* modes = KpProgramMode::modeMenu(mainWindow))
        modes->menuAction()->setEnabled(false);
    if (splitter)
        splitter->activateRightSide();
    if (mode)
        mode->changeTo();
}

void KpProductPluginMode::addFiles(QStringList names)
{
    if (!plugin)
        return;
    QStringList paths;
    // Names are dropped one by one, so the rest still reach the editor in their given order: of
    // three names with one unknown, two paths are passed on. With none left the editor is not
    // called.
    for (const QString& name : std::as_const(names)) {
        KpImagePtr image = KpImage::findImage(name);
        if (!image)
            continue;
        // The editor reads the store copy itself: one lost or damaged is made again from its
        // original; one that cannot be is not laid on a page, and the customer is told why.
        if (!image->restoreStoreCopy()) {
            KpImageDisplay::imageDeletedRequester(image.get());
            continue;
        }
        paths << image->getFullpath();
    }
    if (!paths.isEmpty())
        plugin->addImages(paths);
}

void KpProductPluginMode::prepareLeave(bool keep)
{
    pageSetUp = false;
    KpMainSplitter* splitter = KpMainSplitter::hasInstance() ? KpMainSplitter::instance() : nullptr;
    // The splitter gives up the tab widget first, while it still exists; destroyTabs() follows.
    if (splitter)
        splitter->removeTabLeft();
    if (plugin)
        plugin->destroyTabs();
    if (splitter)
        splitter->activateLeftSide();
    if (mainWindow)
        mainWindow->showSpecialMenues();
    if (QMenu* modes = KpProgramMode::modeMenu(mainWindow))
        modes->menuAction()->setEnabled(true);

    // Only the pointer is dropped; the plug-in is not unloaded here. From now on addFiles() does
    // nothing and writePendingChanges() answers true.
    plugin = nullptr;
    KpOrderItem* item = line;
    KpAbstractOrder* order = nullptr;
    if (item) {
        // The hook has to run before the removal below, which may end the line; item is not used
        // after that.
        item->afterPluginModeHook();
        order = qobject_cast<KpAbstractOrder*>(item->parent());
        if (!order)
            order = KpOrder::instance();
        // A new line left with keep false is removed. An existing line left the same way stays,
        // since freshlyCreated is false for it.
        if (freshlyCreated && !keep)
            order->removeImageWrapper(item, true);
    }
    line = nullptr;
    // The flag counts for one edit. If it stayed set, the next existing line left with keep false
    // would be removed from the order.
    freshlyCreated = false;
    if (QWidget* buttons = KpLumoraController::instance()->bottomButtons)
        buttons->show();

    if (mainWindow) {
        // The cart mode is found by its object name; if that name changed, the window would stay
        // on the editor page without a message.
        if (auto* cart = mainWindow->findChild<KpProgramMode*>(QStringLiteral("shoppingCartMode")))
            cart->changeTo();
    }
    if (order)
        order->resetsUsedAlbumImages();
    // The layout goes once control is back in the event loop; the editor widget is not deleted
    // here.
    if (pageWidget && pageWidget->layout())
        pageWidget->layout()->deleteLater();
}

bool KpProductPluginMode::writePendingChanges()
{
    if (!plugin || !pageWidget)
        return true;
    const QList<QWidget*> widgets = pageWidget->findChildren<QWidget*>();
    // The editor's class is not known here, so it is recognised by its meta-object: the first
    // child widget, at any depth, with an invokable writePendingChanges() is asked, and its answer
    // is the result.
    for (QWidget* widget : widgets) {
        if (widget->metaObject()->indexOfMethod("writePendingChanges()") < 0)
            continue;
        bool written = true;
        // The call has to be direct, since a queued one could not deliver a return value.
        QMetaObject::invokeMethod(widget, "writePendingChanges", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, written));
        return written;
    }
    return true;
}

void KpProductPluginMode::setProductID(const QString& productID)
{
    if (line)
        line->setProductID(productID);
}

bool KpProductPluginMode::saveCurrentOrderItem(QString path)
{
    if (!line || !line->container())
        return false;
    // On Windows this turns backslashes into slashes, so the split below sees each folder name.
    // Whole parts are compared: "/a/../b.cpr" is refused for its "..", while "/a/b..c.cpr" gets
    // past that test.
    const QString given = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(given) || given.split(QLatin1Char('/')).contains(QStringLiteral("..")) ||
        !KpCPRContainer::isCPR(given)) {
        qWarning().noquote() << "KpProductPluginMode::saveCurrentOrderItem --- WARNING: refused"
                             << "target" << path;
        return false;
    }
    return line->container()->save(given);
}
