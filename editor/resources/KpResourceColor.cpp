/*
 * Keeps one colour as a resource folder with a "color.xml", and offers it as thumbnail, tooltip
 * and page background. Reading goes through docElement(), which parses the file once into
 * myDocument; color() and edit() both build on that document. New colours take the path from the
 * colour dialog through a small document to a freshly numbered folder. Applying a colour goes
 * through the product's undo stack.
 */
#include "KpResourceColor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>

#include "KpComChangeBackgrounds.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGScene.h"
#include "KpOwnResourceNotSaved.h"
#include "KpResourceData.h"

namespace fun_040904 {

namespace {

const char* const kColorFile = "color.xml";

} // namespace

KpResourceColor::KpResourceColor(const QDir& dir) : KpResource(dir) {}

KpResourceColor::~KpResourceColor() {}

KpVarnLayoutElement KpResourceColor::docElement() const
{
    if (myDocument.isNull()) {
        QFile file(filePath(QLatin1String(kColorFile)));
        // A file that does not parse leaves a null document, so the next call reads the file
        // again.
        if (file.open(QIODevice::ReadOnly) && !myDocument.setContent(&file))
            myDocument = QDomDocument();
    }
    return KpVarnLayoutElement(myDocument.documentElement());
}

QColor KpResourceColor::color() const
{
    const KpVarnLayoutElement element = docElement();
    // A missing or unreadable file shows as black, not as an invalid colour.
    if (element.isNull())
        return QColor(0, 0, 0);
    return element.color(QColor(0, 0, 0), QStringLiteral("color"));
}

bool KpResourceColor::saveDom(const QDir& folder, const QDomDocument& document)
{
    return KpResource::saveDom(folder.filePath(QLatin1String(kColorFile)), document);
}

KpResourceColor* KpResourceColor::trySaveNew(const QDir& folder, const QDomDocument& document)
{
    // Checked before the folder is made, so a document without a root element leaves nothing on
    // disc.
    if (document.isNull() || document.documentElement().isNull())
        return nullptr;
    bool made = false;
    // Made without ".rsc", so isReadOnly() is true for the new colour and removeIfAllowed() leaves
    // it alone; removeOwnCategoryResource() accepts such a name.
    QDir dir = createNewRecoureDir(folder, false, &made);
    if (!made)
        return nullptr;
    if (saveDom(dir, document))
        return new KpResourceColor(dir);
    // The object points at the new folder, so the name is kept before going up. rmdir() removes
    // only an empty folder.
    const QString name = dir.dirName();
    dir.cdUp();
    dir.rmdir(name);
    return nullptr;
}

KpResourceColor* KpResourceColor::trySaveNew(const QDir& folder, const QColor& color)
{
    QDomDocument document;
    document.setContent(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><color/>"));
    KpVarnLayoutElement root(document.documentElement());
    root.setColor(color, QStringLiteral("color"));
    return trySaveNew(folder, document);
}

KpResourceColor* KpResourceColor::tryEditAndSaveNew(const QDir& folder)
{
    const QColor chosen = KpDialogs::color(QColor(Qt::white), nullptr, QString());
    // Cancelling also gives null but shows no message; the box below appears only for a failed
    // save.
    if (!chosen.isValid())
        return nullptr;
    KpResourceColor* saved = trySaveNew(folder, chosen);
    if (!saved)
        tellOwnResourceNotSaved();
    return saved;
}

QString KpResourceColor::rgbDigits(const QColor& color)
{
    // The mask cuts off the alpha byte, and padding keeps leading zeros: pure blue gives "0000FF".
    return QStringLiteral("%1").arg(color.rgb() & 0xffffff, 6, 16, QLatin1Char('0')).toUpper();
}

int KpResourceColor::alphaPercent(const QColor& color)
{
    // Rounds to the nearest percent: alpha 128 of 255 gives 50, and 254 already gives 100, so
    // composedToolTip() adds no transparency line for it.
    return int(color.alphaF() * 100.0 + 0.5);
}

QString KpResourceColor::composedToolTip(const QColor& color)
{
    QString text = QCoreApplication::translate("KpResourceColor", "RGB-Wert: %0")
                       .replace(QLatin1String("%0"), rgbDigits(color));
    const int alpha = alphaPercent(color);
    if (alpha != 100)
        text += QCoreApplication::translate("KpResourceColor", "\nTransparenz-Wert: %0%")
                    .replace(QLatin1String("%0"), QString::number(alpha));
    return text;
}

QPixmap KpResourceColor::thumb(bool quiet)
{
    // A stored picture wins; otherwise the swatch is drawn on each call and not cached, so it
    // follows the current colour.
    if (exists(QStringLiteral("thumb.jpg")))
        return KpResource::thumb(quiet);
    const int side = KpResourceData::thumbSide();
    QImage image(side, side, QImage::Format_RGB32);
    // A translucent colour is shown over white.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, image.width(), image.height()), color());
    painter.setPen(QPen(Qt::black));
    // A one pixel pen draws right and bottom edges one pixel beyond the given size; without the
    // minus one they would fall outside the image.
    painter.drawRect(QRect(0, 0, image.width() - 1, image.height() - 1));
    painter.end();
    return QPixmap::fromImage(image);
}

QString KpResourceColor::toolTip() const
{
    if (!myToolTip) {
        // The base call also allocates myToolTip, which the assignment below relies on.
        const QString fromInfo = KpResource::toolTip();
        if (fromInfo.isEmpty())
            *myToolTip = composedToolTip(color());
    }
    return *myToolTip;
}

bool KpResourceColor::addResourceToScene(const QModelIndex& index,
                                         const KpBrowserResource* browser)
{
    KpResource* row = browserResource(index, browser);
    if (!row)
        return false;
    // Works on the folder of the browser's row, not on this object, so the colour is read afresh
    // from there.
    const KpResourceColor resource(QDir(row->absolutePath()));
    return resource.applyToScene(browserScene(browser));
}

bool KpResourceColor::applyToScene(KpGScene* scene) const
{
    if (!scene || scene->pageList().isEmpty() || !scene->pageGroup() || !scene->product())
        return false;
    QUndoStack* stack = scene->product()->undoStack();
    if (!stack)
        return false;
    stack->beginMacro(QStringLiteral("SetNewBackgroundColor"));
    // push() runs the command at once and gives it to the stack; the macro makes it one undo step.
    stack->push(new KpComChangeBackgrounds(scene->pageGroup(), color(), scene->pageList()));
    stack->endMacro();
    return true;
}

bool KpResourceColor::edit()
{
    // Also loads myDocument, which the test for a root element below depends on.
    const QColor old = color();
    const QColor chosen = KpDialogs::color(old, nullptr, QString());
    // False for an unchanged colour keeps editAndSave() from deleting the thumbnail.
    if (!chosen.isValid() || chosen == old)
        return false;
    // A folder without a readable "color.xml" gets a fresh one.
    if (myDocument.documentElement().isNull())
        myDocument.setContent(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><color/>"));
    KpVarnLayoutElement element(myDocument.documentElement());
    element.setColor(chosen, QStringLiteral("color"));
    return saveDom(*this, myDocument);
}

} // namespace fun_040904
