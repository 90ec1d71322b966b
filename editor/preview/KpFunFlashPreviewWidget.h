#ifndef KPFUNFLASHPREVIEWWIDGET_H
#define KPFUNFLASHPREVIEWWIDGET_H

// The web preview of a fun product: its one page rendered as "flash_1.png" (placed where it
// lies among all possible page sizes) and "flashpreview.xml" from the product's template.

#include <QtCore/QDir>
#include <QtCore/QSize>

#include "KpFlashPreviewWidget.h"

namespace fun_040904 {

class KpFunProduct;

class KpFunFlashPreviewWidget : public KpFlashPreviewWidget
{
    Q_OBJECT

public:
    explicit KpFunFlashPreviewWidget(KpFunProduct* product);
    ~KpFunFlashPreviewWidget() override;

    KpFunProduct* funProduct() const;
    // Renders the page into "flash_1.png" of folder; its path, empty when not saved.
    QString savePNG(const QSize& size, const QDir& folder);
    // True when "flashpreview.xml" was written.
    bool createPreviewImages() override;
};

} // namespace fun_040904

#endif // KPFUNFLASHPREVIEWWIDGET_H
