#ifndef KPPRODUCTPLUGINMODE_H
#define KPPRODUCTPLUGINMODE_H

// The product-editor mode ("productplugin").
// TODO(main/core): not built yet; no line is ever edited, so leaving and changing the product
// do nothing, and the mode adds no page.

#include <QtCore/QObject>
#include <QtCore/QString>

class KpProgramMode;
class KpOrderItem;
namespace KpPLUGIN { class KpNewComplexProductParameter; }

class KpProductPluginMode : public QObject
{
    Q_OBJECT
public:
    static KpProductPluginMode* instance();

    KpProgramMode* addMode();
    bool editOrderItem(KpOrderItem* line, KpPLUGIN::KpNewComplexProductParameter* parameter);
    void prepareLeave(bool keep);
    void setProductID(const QString& productID);
    // Whether the line being edited was created for this edit (it is dropped again when the
    // editor is left without keeping it).
    // TODO(main/core): kept only; the mode does not edit lines yet.
    void setFreshlyCreated(bool on) { freshlyCreated = on; }
    bool isFreshlyCreated() const { return freshlyCreated; }

private:
    KpProductPluginMode();
    bool freshlyCreated = false;
};

#endif // KPPRODUCTPLUGINMODE_H
