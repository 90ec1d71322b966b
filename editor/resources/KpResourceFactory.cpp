#include "KpResourceFactory.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include "KpResourcePageTemplate.h"

namespace fun_040904 {

KpResourceFactory* KpResourceFactory::myInstance = nullptr;

KpResourceFactory* KpResourceFactory::instance()
{
    if (!myInstance)
        myInstance = new KpResourceFactory();
    return myInstance;
}

KpResourceFactory::~KpResourceFactory()
{
    if (myInstance == this)
        myInstance = nullptr;
}

KpResourcePageTemplate* KpResourceFactory::tryCreateResourcePageTemplate(const QString& path,
                                                                         KpLayoutWidget* widget)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    KpResourcePageTemplate* resource = new KpResourcePageTemplate(path);
    // A folder whose "template.xml" is missing or broken is no template: applied, it would
    // only clear the page.
    if (!resource->exists()) {
        delete resource;
        return nullptr;
    }
    if (resource->getTLX().tagName() == QLatin1String("pagegroup_template")) {
        auto* pageGroupTemplate = new KpResourcePageGroupTemplate(resource->absolutePath());
        delete resource;
        resource = pageGroupTemplate;
    }
    if (widget && resource->thumb(true).isNull()) {
        // TODO(editor/widgets): the editor widget renders the missing thumbnail
        // (createPageGroupTemplateThumb / createPageTemplateThumb) and a failed rendering
        // drops the template; until then it is listed without a thumbnail.
        qDebug().noquote() << "KpResourceFactory::tryCreateResourcePageTemplate --- no thumbnail"
                           << "rendering in this build:" << path;
    }
    return resource;
}

KpResourcePageTemplate* KpResourceFactory::createPageTemplateFromPageGroupTemplate(
    const KpResourcePageGroupTemplate* pageGroupTemplate, const QString& role)
{
    if (!pageGroupTemplate || role.isEmpty() || !pageGroupTemplate->exists())
        return nullptr;
    const QDomNode part = pageGroupTemplate->getTLX(role);
    if (part.isNull())
        return nullptr;
    auto* resource = new KpResourcePageTemplate(pageGroupTemplate->absolutePath());
    resource->setTLX(part);
    if (resource->getTLX().isNull()) {
        delete resource;
        return nullptr;
    }
    return resource;
}

} // namespace fun_040904
