#ifndef KPRESOURCEDATA_H
#define KPRESOURCEDATA_H

// The base of the resources whose data is one XML file that a value description of the editor
// reads and writes (KpDataResource: the frame, the image filter). A missing file reads as an
// empty element of the kind's tag, that is a description with all defaults.

#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>

#include "KpResource.h"
#include "KpVarnLayoutElement.h"

class QGraphicsItem;

namespace fun_040904 {

class KpDataResource;
class KpGScene;

class KpResourceData : public KpResource
{
public:
    explicit KpResourceData(const QString& path);
    explicit KpResourceData(const QDir& dir);
    ~KpResourceData() override;

    QPixmap thumb(bool quiet = false) override;
    bool edit() override;

    // The root element of the data file, read on first use and kept.
    virtual KpVarnLayoutElement docElement() const;
    // A new description read from the element; the caller owns it.
    virtual KpDataResource* createData(const KpVarnLayoutElement& element) const = 0;
    virtual QString xmlFileName() const = 0;
    virtual QByteArray docElementName() const = 0;

    QString xmlFilePath() const;
    // Writes the document of docElement() (a failed write keeps the old file).
    bool saveDom() const;
    // The drawn thumbnail: the description paints itself on a square of the thumbnail budget.
    QImage createThumbImg() const;

    // The side of the drawn thumbnails: the square root of the thumbnail pixel budget.
    static int thumbSide();

protected:
    // Creation of a new own resource: the description writes itself into the empty element
    // of a fresh folder, which is saved; on failure the folder goes again. The caller owns
    // the result.
    static bool saveNewData(KpResourceData* resource, const KpDataResource& data);
    // A new own resource of the class R in a fresh folder of the parent holding the
    // description, or null; the caller owns it.
    template <class R>
    static R* trySaveNewOfKind(const QDir& parent, const KpDataResource& data)
    {
        bool made = false;
        const QDir dir = createNewRecoureDir(parent, false, &made);
        if (!made)
            return nullptr;
        auto* resource = new R(dir);
        if (saveNewData(resource, data))
            return resource;
        delete resource;
        return nullptr;
    }
    // Where a double click starts to look for an item to change: the children of the scene's
    // page group from the selected one on (from the first when nothing, or a clipart, is
    // selected; a clipart loses the selection).
    static QList<QGraphicsItem*> candidatesFromSelection(KpGScene* scene);
    // The description the user makes from the given one in the kind's editor dialog; null
    // when the dialog is cancelled. The caller owns it.
    static KpDataResource* editInDialog(const KpDataResource& data);

    mutable QDomDocument myDocument;
};

} // namespace fun_040904

#endif // KPRESOURCEDATA_H
