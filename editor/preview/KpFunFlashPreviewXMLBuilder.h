#ifndef KPFUNFLASHPREVIEWXMLBUILDER_H
#define KPFUNFLASHPREVIEWXMLBUILDER_H

// The preview XML of a fun product: the product's XML template, written out again. The
// template names its one picture, "flash_1.png", itself.

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include "KpFlashPreviewXMLBuilder.h"

namespace fun_040904 {

class KpFunFlashPreviewXMLBuilder : public KpFlashPreviewXMLBuilder
{
public:
    KpFunFlashPreviewXMLBuilder();
    ~KpFunFlashPreviewXMLBuilder() override;

    // values: "files" (the rendered pictures, unused) and "xmltemplate" (the template path).
    // The template re-indented by one space per level; empty when it cannot be read.
    virtual QString buildAll(QMap<QString, QStringList> values);
};

} // namespace fun_040904

#endif // KPFUNFLASHPREVIEWXMLBUILDER_H
