#ifndef KPRESOURCESTYLE_H
#define KPRESOURCESTYLE_H

// A style (kind folder "styles"): a folder whose "style.xml" lists page templates with
// probabilities. Asked for a page template, it draws one.
//
//   <style>
//     <templates dependency="single" range="pagegroup">
//       <template path="mainworkingpath:..." probability="0.5"/>
//       <template path="mainworkingpath:..."/>            <!-- the default -->
//     </templates>
//   </style>
//
// The templates are numbered 1, 2, 3 … in document order (in memory only) and the
// distribution "template" draws these numbers. A reference that is not a "mainworkingpath:"
// reference inside the data root names no template.

#include <QtCore/QMap>
#include <QtXml/QDomDocument>

#include "KpDistributions.h"
#include "KpResource.h"

namespace fun_040904 {

class KpResourcePageTemplate;

class KpResourceStyle : public KpResource, public KpDistributions
{
public:
    explicit KpResourceStyle(const QDir& dir);
    ~KpResourceStyle() override;

    QString configPath() const override;
    QDomElement configElement() const override;

    // A page template drawn by probability, or null; the caller owns it.
    KpResourcePageTemplate* pageTemplate() const;
    // The "range" of the "templates" element is "pagegroup": one template for all pages of a
    // page group.
    bool rangeIsPageGroup() const;

private:
    mutable QDomDocument myDocument;
    mutable QMap<double, QString> myTemplatePaths;
    mutable bool myRead = false;
};

} // namespace fun_040904

#endif // KPRESOURCESTYLE_H
