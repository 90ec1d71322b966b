/*
 * Keeps a resource's data as one XML document and turns it into a value description and back.
 * docElement() reads the file once and keeps it in myDocument; edit() passes it through
 * createData() and the kind's dialog, writes the result into the same element and saves it.
 * Thumbnails are painted from the description unless a stored one exists. Creation fills a fresh
 * resource the same way and cleans up when saving fails.
 */
#include "KpResourceData.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtMath>

#include <memory>

#include "KpDataResource.h"
#include "KpDialogs.h"
#include "KpEditorDataResource.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPluginConfig.h"

namespace fun_040904 {

KpResourceData::KpResourceData(const QString& path) : KpResource(path) {}

KpResourceData::KpResourceData(const QDir& dir) : KpResource(dir) {}

KpResourceData::~KpResourceData() {}

int KpResourceData::thumbSide()
{
    // The cut to int keeps the square within the budget: 15000 pixels give 122, since 122 x 122 is
    // 14884.
    return int(std::sqrt(double(KpPluginConfig::instance()->pixelHintImageThumb())));
}

QString KpResourceData::xmlFilePath() const
{
    return absoluteFilePath(xmlFileName());
}

KpVarnLayoutElement KpResourceData::docElement() const
{
    if (myDocument.isNull()) {
        QFile file(xmlFilePath());
        bool read = false;
        if (file.exists() && file.open(QIODevice::ReadOnly))
            read = myDocument.setContent(&file) && !myDocument.documentElement().isNull();
        if (!read)
            myDocument.setContent(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") +
                                  QString::fromLatin1(docElementName()) + QStringLiteral("/>"));
    }
    return KpVarnLayoutElement(myDocument.documentElement());
}

bool KpResourceData::saveDom() const
{
    return KpResource::saveDom(xmlFilePath(), docElement().ownerDocument());
}

QImage KpResourceData::createThumbImg() const
{
    const int side = thumbSide();
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::unique_ptr<KpDataResource> data(createData(docElement()));
    if (data)
        data->paintThumb(image, false);
    return image;
}

QPixmap KpResourceData::thumb(bool quiet)
{
    if (exists(QStringLiteral("thumb.jpg")))
        return KpResource::thumb(quiet);
    return QPixmap::fromImage(createThumbImg());
}

KpDataResource* KpResourceData::editInDialog(const KpDataResource& data)
{
    std::unique_ptr<KpEditorDataResource> dialog(data.createEditor());
    if (!dialog || KpDialogs::exec(dialog.get()) != QDialog::Accepted)
        return nullptr;
    return dialog->createData();
}

bool KpResourceData::edit()
{
    std::unique_ptr<KpDataResource> data(createData(docElement()));
    if (!data)
        return false;
    std::unique_ptr<KpDataResource> edited(editInDialog(*data));
    if (!edited)
        return false;
    // The element shares its nodes with myDocument, so what the description writes here is what
    // saveDom() then puts into the file.
    KpVarnLayoutElement element = docElement();
    edited->fitVLXmlElement(element);
    return saveDom();
}

QList<QGraphicsItem*> KpResourceData::candidatesFromSelection(KpGScene* scene)
{
    if (!scene || !scene->pageGroup())
        return QList<QGraphicsItem*>();
    const QList<QGraphicsItem*> children = scene->pageGroup()->childItems();
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    QGraphicsItem* first = selected.isEmpty() ? nullptr : selected.first();
    // An item that is no direct child of the page group has index -1 and starts the search at 0.
    // With children A, B, C and B selected, B and C remain; A is not tried.
    int start = first ? qMax(0, children.indexOf(first)) : 0;
    if (first && first->type() == KpGIImg::Type && static_cast<KpGIImg*>(first)->isClipArt()) {
        first->setSelected(false);
        start = 0;
    }
    return children.mid(start);
}

bool KpResourceData::saveNewData(KpResourceData* resource, const KpDataResource& data)
{
    KpVarnLayoutElement element = resource->docElement();
    data.fitVLXmlElement(element);
    if (resource->saveDom())
        return true;
    qWarning().noquote() << "KpResourceData::saveNewData --- WARNING: could not write"
                         << resource->xmlFilePath();
    // rmdir() takes only an empty folder, so the data file goes first. The name is read before
    // cdUp(), which moves parent to the folder above.
    QFile::remove(resource->xmlFilePath());
    QDir parent(resource->absolutePath());
    const QString name = parent.dirName();
    if (parent.cdUp())
        parent.rmdir(name);
    return false;
}

} // namespace fun_040904
