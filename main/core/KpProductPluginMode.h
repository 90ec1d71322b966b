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

private:
    KpProductPluginMode();
};

#endif // KPPRODUCTPLUGINMODE_H
