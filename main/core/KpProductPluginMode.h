#ifndef KPPRODUCTPLUGINMODE_H
#define KPPRODUCTPLUGINMODE_H

// The product-editor mode ("productplugin"): the page of the main window in which the editor of
// a product-editor plug-in edits one complex cart line. It loads the line's plug-in (offering a
// download when it is missing), puts the editor widget into its page and the plug-in's resource
// tabs on the left side, opens the line's product container, hands dropped pictures to the
// editor, and takes the line back when the editor is left.

#include "KpModeFactory.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;
class KpProgramMode;
class KpOrderItem;
class KpProductPluginInterface;
namespace KpPLUGIN { class KpNewComplexProductParameter; }

class KpProductPluginMode : public KpModeFactory
{
    Q_OBJECT
public:
    static KpProductPluginMode* instance();

    // Builds the page "DummyLayoutWidget" and the mode (number 7, no name, button or menu).
    KpProgramMode* addMode() override;
    QWidget* createToolbar() override { return nullptr; }

    // Opens the line in its plug-in's editor; the parameter is null for an existing line.
    bool editOrderItem(KpOrderItem* line, KpPLUGIN::KpNewComplexProductParameter* parameter);
    // Loads the plug-in of the line's product; while it is missing the user may download it
    // or order in the web browser. Null when none was loaded.
    KpProductPluginInterface* pluginForOrderItem(KpOrderItem* line);
    // Puts the plug-in's editor widget and tabs in place (once per edit).
    void setupWidget(KpProductPluginInterface* plugin);
    // Leaves the mode after the editor ended; keep false removes a freshly created line.
    void prepareLeave(bool keep);
    // The line being edited takes the new product ID.
    void setProductID(const QString& productID);
    // Saves the product container of the line being edited as an archive at the path (an
    // absolute ".cpr" path without ".."); false when no line is being edited.
    bool saveCurrentOrderItem(QString path);
    // Asks the editor to write the changes a full disc kept from its files, without ending the
    // editing; true when its files hold the product as it is (also with no editor, or one that
    // keeps nothing pending).
    bool writePendingChanges();

    // Whether the line being edited was created for this edit (it is dropped again when the
    // editor is left without keeping it).
    void setFreshlyCreated(bool on) { freshlyCreated = on; }
    bool isFreshlyCreated() const { return freshlyCreated; }

    KpProductPluginInterface* activePlugin() const { return plugin; }
    KpOrderItem* editedLine() const;
    QWidget* page() const { return pageWidget; }
    KpProgramMode* programMode() const { return mode; }

public slots:
    // Hands the pictures (internal store names) to the editor while one is active.
    void addFiles(QStringList names);

private:
    KpProductPluginMode();

    KpProgramMode* mode = nullptr;
    QPointer<QWidget> pageWidget;
    bool pageSetUp = false;
    bool freshlyCreated = false;
    KpProductPluginInterface* plugin = nullptr;
    QPointer<KpOrderItem> line;
};

#endif // KPPRODUCTPLUGINMODE_H
