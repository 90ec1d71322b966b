/*
 * Turns a template's XML into the undo commands that fill pages. The constructors parse the file
 * into a document that the object owns; its type attribute picks a strategy prototype, and a clone
 * of that, made on first use, builds the commands for one page at a time. A drop action is first
 * widened to a list of scenes and then to their pages. The page-group variant sorts the parts of
 * its document by role and has the factory make a short-lived template for each page's role.
 */
#include "KpResourcePageTemplate.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include "KpComBase.h"
#include "KpComplexProduct.h"
#include "KpFillPageStrategie.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourceFactory.h"

namespace fun_040904 {

namespace {

// Drop actions of templates (KpTemplateModel::DropAction).
const int kSinglePageOrPageGroup = 6;
// The one action value that reaches beyond the given scene; scenesOfAction() treats every other
// value as that scene alone.
const int kAllSimilarPagesOrPagegroups = 7;

} // namespace

// ---- KpResourcePageTemplate ------------------------------------------------------------------

KpResourcePageTemplate::KpResourcePageTemplate(const QString& path) : KpResource(path)
{
    read();
}

KpResourcePageTemplate::KpResourcePageTemplate(const QDir& dir) : KpResource(dir.absolutePath())
{
    read();
}

KpResourcePageTemplate::~KpResourcePageTemplate()
{
    delete myDocument;
    delete myStrategie;
}

// A missing file leaves the document null without a message; a file that can't be opened or parsed
// also logs a warning. The document is thus either fully parsed or null, so the other methods need
// to test only the pointer.
void KpResourcePageTemplate::read()
{
    QFile file(filePath(QStringLiteral("template.xml")));
    if (!file.exists())
        return;
    myDocument = new QDomDocument();
    QString message;
    int line = 0;
    int column = 0;
    if (!file.open(QIODevice::ReadOnly) || !myDocument->setContent(&file, &message, &line, &column)) {
        qDebug().nospace().noquote()
            << "KpResourcePageTemplate::init WARNING parse Error" << " line " << line << " col "
            << column << " Msg: " << message << "file: " << file.fileName();
        delete myDocument;
        myDocument = nullptr;
    }
}

bool KpResourcePageTemplate::exists() const
{
    return KpResource::exists() && myDocument;
}

// Without a document the result is a null element. Its attributes read as empty strings, so
// isDice() is then false and strategie() looks up the empty type.
QDomElement KpResourcePageTemplate::getTLX() const
{
    if (!myDocument)
        return QDomElement();
    const QDomElement root = myDocument->documentElement();
    const QDomElement pageGroup = root.firstChildElement(QStringLiteral("pagegroup"));
    return pageGroup.isNull() ? root : pageGroup;
}

void KpResourcePageTemplate::setTLX(const QDomNode& node)
{
    delete myDocument;
    myDocument = new QDomDocument();
    myDocument->appendChild(myDocument->createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    // The deep import copies the node with its children, so this template does not depend on the
    // document the node came from.
    myDocument->appendChild(myDocument->importNode(node.toElement(), true));
    // A new element may name another strategy.
    delete myStrategie;
    myStrategie = nullptr;
}

QString KpResourcePageTemplate::mimeType()
{
    return kindOfPath(absolutePath()) == QLatin1String("dicetemplates")
               ? QStringLiteral("kp-resource/dicetemplates")
               : QStringLiteral("kp-resource/pagetemplates");
}

bool KpResourcePageTemplate::isDice() const
{
    return getTLX().attribute(QStringLiteral("template_type")) == QLatin1String("dice");
}

// The clone is bound to this template and kept until setTLX() or the destructor deletes it. With
// no prototype for the type the result is null and the next call looks again, so callers have to
// test it.
KpFillPageStrategie* KpResourcePageTemplate::strategie() const
{
    if (!myStrategie) {
        const KpFillPageStrategie* prototype =
            KpFillPageStrategie::strategie(getTLX().attribute(QStringLiteral("template_type")));
        if (prototype)
            myStrategie = prototype->clone(this);
    }
    return myStrategie;
}

// Tries the cached picture, then the base class's, and only then lets the strategy draw one. The
// template takes ownership of the drawn pixmap by keeping it in myThumb, so the drawing is not
// repeated on the next call.
QPixmap KpResourcePageTemplate::thumb(bool)
{
    if (myThumb && !myThumb->isNull())
        return *myThumb;
    const QPixmap fromFile = KpResource::thumb(true);
    if (!fromFile.isNull())
        return fromFile;
    KpFillPageStrategie* strategy = strategie();
    QPixmap* drawn = strategy ? strategy->thumb() : nullptr;
    if (!drawn)
        return QPixmap();
    delete myThumb;
    myThumb = drawn;
    return *myThumb;
}

QList<KpComBase*> KpResourcePageTemplate::createCommand(KpGScene* scene, KpPage* page) const
{
    KpFillPageStrategie* strategy = strategie();
    if (!strategy || !scene || !page)
        return QList<KpComBase*>();
    return strategy->createCommand(scene, page);
}

// For page groups with layout types a, b, a and a scene in the first, the similar-pages action
// gives the scenes of the first and third. Page groups without a scene are left out. If the scene
// has no product or page group to compare with, it is the only one returned.
QList<KpGScene*> KpResourcePageTemplate::scenesOfAction(KpGScene* scene, int dropAction)
{
    QList<KpGScene*> scenes;
    if (!scene)
        return scenes;
    if (dropAction != kAllSimilarPagesOrPagegroups || !scene->product() || !scene->pageGroup()) {
        scenes << scene;
        return scenes;
    }
    const char layoutType = scene->pageGroup()->layoutType();
    for (KpGIPageGroup* pageGroup : scene->product()->pageGroupList()) {
        if (pageGroup->layoutType() == layoutType && pageGroup->kpgscene())
            scenes << pageGroup->kpgscene();
    }
    return scenes;
}

// The similar-pages action ignores the page argument: two reached scenes with two pages each make
// four calls of the one-page overload. Any other action needs the page, and a null one gives an
// empty list.
QList<KpComBase*> KpResourcePageTemplate::createCommand(KpGScene* scene, int dropAction,
                                                        KpPage* page) const
{
    QList<KpComBase*> commands;
    if (!scene)
        return commands;
    if (dropAction == kAllSimilarPagesOrPagegroups) {
        for (KpGScene* similar : scenesOfAction(scene, dropAction)) {
            for (KpPage* p : similar->pageList())
                commands << createCommand(similar, p);
        }
        return commands;
    }
    if (page)
        commands << createCommand(scene, page);
    return commands;
}

// This object only supplies the kind for the check; the template applied is the one found at the
// index. A row that holds another type of resource fails the cast and gives false.
bool KpResourcePageTemplate::addResourceToScene(const QModelIndex& index,
                                                const KpBrowserResource* browser)
{
    const QString kind = mimeType();
    if (kind != QLatin1String("kp-resource/pagetemplates") &&
        kind != QLatin1String("kp-resource/dicetemplates"))
        return false;
    auto* row = dynamic_cast<KpResourcePageTemplate*>(browserResource(index, browser));
    if (!row)
        return false;
    return row->applyToScene(browserScene(browser));
}

bool KpResourcePageTemplate::applyToScene(KpGScene* scene) const
{
    // Nothing applied is no success.
    if (!scene || scene->pageList().isEmpty())
        return false;
    return scene->setTemplateOnPage(this, scene->pageList().first(), true,
                                    kSinglePageOrPageGroup);
}

// ---- KpResourcePageGroupTemplate -------------------------------------------------------------

KpResourcePageGroupTemplate::KpResourcePageGroupTemplate(const QString& path)
    : KpResourcePageTemplate(path)
{
    split();
}

KpResourcePageGroupTemplate::KpResourcePageGroupTemplate(const QDir& dir)
    : KpResourcePageTemplate(dir)
{
    split();
}

KpResourcePageGroupTemplate::~KpResourcePageGroupTemplate() {}

// Keeps the direct children that carry a role attribute, under that role; if a role is repeated,
// the later child replaces the earlier. A document with another root leaves the map empty.
void KpResourcePageGroupTemplate::split()
{
    myPageTemplates.clear();
    if (!myDocument)
        return;
    QDomElement root = myDocument->documentElement();
    if (root.tagName() != QLatin1String("pagegroup_template"))
        root = myDocument->firstChildElement(QStringLiteral("pagegroup_template"));
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        if (!element.isNull() && element.hasAttribute(QStringLiteral("role")))
            myPageTemplates.insert(element.attribute(QStringLiteral("role")), child);
    }
}

QDomNode KpResourcePageGroupTemplate::getTLX(const QString& role) const
{
    return myPageTemplates.value(role);
}

QList<KpComBase*> KpResourcePageGroupTemplate::createCommand(KpGScene* scene, int dropAction,
                                                             KpPage*) const
{
    QList<KpComBase*> commands;
    for (KpGScene* target : scenesOfAction(scene, dropAction)) {
        for (KpPage* page : target->pageList()) {
            KpResourcePageTemplate* part =
                KpResourceFactory::instance()->createPageTemplateFromPageGroupTemplate(
                    this, page->roleName());
            // A page whose role yields no template is skipped, and the remaining pages still get
            // their commands.
            if (!part)
                continue;
            commands << part->createCommand(target, page);
            // The part ends here while its commands go on to the caller. A command must therefore
            // not keep a pointer to the part or to its strategy, which the part's destructor
            // deletes.
            delete part;
        }
    }
    return commands;
}

} // namespace fun_040904
