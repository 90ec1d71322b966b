#ifndef KPRESOURCEPAGETEMPLATE_H
#define KPRESOURCEPAGETEMPLATE_H

// A page template: a folder with "template.xml" that lays out one page. Its template element
// (the root's first "pagegroup" child, else the root) says with "template_type" which page-fill
// strategy does the work: none or empty for the fixed layout of the template's own items,
// "dice" for a random layout of the pictures already on the page. The template builds the
// undo commands for one page, for a drop action, or for all similar page groups.
//
// A page-group template ("pagegroup_template" root) holds one page template per page role and
// applies the matching one to every page.

#include <QtCore/QMap>
#include <QtXml/QDomDocument>

#include "KpResource.h"

namespace fun_040904 {

class KpComBase;
class KpFillPageStrategie;
class KpGScene;
class KpPage;

class KpResourcePageTemplate : public KpResource
{
public:
    explicit KpResourcePageTemplate(const QString& path);
    explicit KpResourcePageTemplate(const QDir& dir);
    ~KpResourcePageTemplate() override;

    // ---- KpResource --------------------------------------------------------------------
    QPixmap thumb(bool quiet = false) override;
    // The kind is the folder two levels up: "dicetemplates" (any case) gives
    // "kp-resource/dicetemplates", anything else "kp-resource/pagetemplates".
    QString mimeType() override;
    bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser) override;

    // ---- template ----------------------------------------------------------------------
    bool exists() const;
    QDomElement getTLX() const;
    // Replaces the document by one holding only the node as root (the factory's split of a
    // page-group template).
    void setTLX(const QDomNode& node);
    virtual QList<KpComBase*> createCommand(KpGScene* scene, int dropAction, KpPage* page) const;
    QList<KpComBase*> createCommand(KpGScene* scene, KpPage* page) const;
    virtual bool isForSinglePage() const { return true; }
    bool isDice() const;
    // The template's own strategy, made on first use from the registered prototype.
    KpFillPageStrategie* strategie() const;

    // The template's commands for the first page of the scene through the undo stack (drop
    // action SinglePageOrPageGroup); false without a scene, pages or commands.
    bool applyToScene(KpGScene* scene) const;

protected:
    // The page groups a drop action reaches: all of the product with the scene's layout type
    // for AllSimilarPagesOrPagegroups, else the scene's own.
    static QList<KpGScene*> scenesOfAction(KpGScene* scene, int dropAction);

    QDomDocument* myDocument = nullptr;
    mutable KpFillPageStrategie* myStrategie = nullptr;

private:
    void read();
};

class KpResourcePageGroupTemplate : public KpResourcePageTemplate
{
public:
    explicit KpResourcePageGroupTemplate(const QString& path);
    explicit KpResourcePageGroupTemplate(const QDir& dir);
    ~KpResourcePageGroupTemplate() override;

    using KpResourcePageTemplate::createCommand;
    using KpResourcePageTemplate::getTLX;
    // Every page of the reached page groups gets the part of its role; the page is not used.
    QList<KpComBase*> createCommand(KpGScene* scene, int dropAction, KpPage* page) const override;
    bool isForSinglePage() const override { return false; }
    // The part for the role; a null node when the template has none.
    QDomNode getTLX(const QString& role) const;

private:
    void split();

    QMap<QString, QDomNode> myPageTemplates;
};

} // namespace fun_040904

#endif // KPRESOURCEPAGETEMPLATE_H
