#ifndef KPRESOURCEFACTORY_H
#define KPRESOURCEFACTORY_H

// The singleton that makes template resources from a folder: a page template or, when the
// template file's root is "pagegroup_template", a page-group template; with an editor widget a
// missing thumbnail is rendered.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace fun_040904 {

class KpLayoutWidget;
class KpResourcePageTemplate;
class KpResourcePageGroupTemplate;

class KpResourceFactory : public QObject
{
    Q_OBJECT

public:
    static KpResourceFactory* instance();
    ~KpResourceFactory() override;

    // The caller owns the results; null when nothing usable is there.
    KpResourcePageTemplate* tryCreateResourcePageTemplate(const QString& path,
                                                          KpLayoutWidget* widget);
    KpResourcePageTemplate* createPageTemplateFromPageGroupTemplate(
        const KpResourcePageGroupTemplate* pageGroupTemplate, const QString& role);

private:
    KpResourceFactory() = default;
    static KpResourceFactory* myInstance;
};

} // namespace fun_040904

#endif // KPRESOURCEFACTORY_H
