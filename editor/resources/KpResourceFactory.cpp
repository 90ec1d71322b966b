/*
 * Builds page template objects from folders and picks their class by the root tag of the template
 * data. One instance, made on first use, is handed out by instance(). A creator that fails deletes
 * what it has made and returns null.
 */
#include "KpResourceFactory.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include "KpLayoutWidget.h"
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
    // Clearing the pointer lets a later instance() make a new object instead of returning the
    // deleted one.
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
        // The class is known only once the template data has been read, so the plain template is
        // replaced by a second object on the same folder; the path must be taken before the
        // delete.
        auto* pageGroupTemplate = new KpResourcePageGroupTemplate(resource->absolutePath());
        delete resource;
        resource = pageGroupTemplate;
    }
    if (widget && resource->thumb(true).isNull()) {
        // The editor widget renders the missing thumbnail; a template it cannot render is no
        // template.
        const bool rendered = dynamic_cast<KpResourcePageGroupTemplate*>(resource)
                                  ? widget->createPageGroupTemplateThumb(resource)
                                  : widget->createPageTemplateThumb(resource);
        if (!rendered) {
            delete resource;
            return nullptr;
        }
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
    // The result stands on the group's folder but holds only the part for the role, which is why
    // its template data is set by hand.
    auto* resource = new KpResourcePageTemplate(pageGroupTemplate->absolutePath());
    resource->setTLX(part);
    if (resource->getTLX().isNull()) {
        delete resource;
        return nullptr;
    }
    return resource;
}

} // namespace fun_040904
