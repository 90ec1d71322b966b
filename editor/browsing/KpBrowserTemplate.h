#ifndef KPBROWSERTEMPLATE_H
#define KPBROWSERTEMPLATE_H

// The panel of page templates and dice templates: its folder is the template folder of the
// product being edited and of the current page group's layout type, which the host's
// product-file research finds; without a product ID it lists nothing.

#include "KpBrowserResource.h"

namespace fun_040904 {

class KpBrowserTemplate : public KpBrowserResource
{
    Q_OBJECT

public:
    explicit KpBrowserTemplate(int browserType, QWidget* parent = nullptr);

    void setProductID(const QString& productID);
    QString productID() const { return myProductID; }

public slots:
    void updateDir() override;

private:
    QString myProductID;
};

} // namespace fun_040904

#endif // KPBROWSERTEMPLATE_H
