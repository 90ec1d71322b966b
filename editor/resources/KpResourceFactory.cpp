#include "KpResourceFactory.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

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
                                                                         KpLayoutWidget*)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    // TODO(editor/browsing): KpResourcePageTemplate / KpResourcePageGroupTemplate read
    // "template.xml"; until they exist no template can be made.
    qWarning().noquote() << "KpResourceFactory::tryCreateResourcePageTemplate --- WARNING: page "
                            "templates are not available in this build:"
                         << path;
    return nullptr;
}

KpResourcePageTemplate* KpResourceFactory::createPageTemplateFromPageGroupTemplate(
    const KpResourcePageGroupTemplate* pageGroupTemplate, const QString& role)
{
    if (!pageGroupTemplate || role.isEmpty())
        return nullptr;
    // TODO(editor/browsing): the page template holding the part of the page-group template
    // for the role.
    return nullptr;
}

} // namespace fun_040904
