/*
 * Turns the XML of a package into shared template objects and answers queries about them. A
 * package parses its file, builds a template for each entry and puts those whose picture and
 * thumbnail files exist into the central list, which the category and group queries walk.
 * Templates are held by shared pointers, so a package, the central list and a view item each keep
 * one alive on their own. Pictures are read from disk only when asked for. The area methods turn
 * rectangles with the size loadLargeImage() records, so that call comes first where an area has to
 * be turned.
 */
#include "KpPhotoFunTemplate.h"

#include "KpConfig.h"
#include "KpImageLoader.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "KpWaitCursor.h"
#include <QtXml/QDomDocument>

#include <memory>

namespace {


// right and bottom lie just outside the area.
QRect* readArea(const QDomElement& parent, const QString& tag)
{
    // The inclusive corners of QRect are why 1 is taken off: left 10 and right 110 give columns 10
    // to 109, a width of 100. The caller owns the result; a missing element gives null, while a
    // missing or non-numeric attribute reads as 0.
    const QDomElement e = parent.firstChildElement(tag);
    if (e.isNull())
        return nullptr;
    const int top = e.attribute(QStringLiteral("top")).toInt();
    const int bottom = e.attribute(QStringLiteral("bottom")).toInt();
    const int left = e.attribute(QStringLiteral("left")).toInt();
    const int right = e.attribute(QStringLiteral("right")).toInt();
    return new QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A file name from a package names a file in the photo-fun folders and nothing else.
bool isPlainFileName(const QString& name)
{
    // Any ".." is refused, even inside a name such as "a..b.jpg"; an empty name fails too.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && QFileInfo(name).fileName() == name;
}

// The loader is chosen by format, not by the file's extension. The empty path that imagePath() and
// thumbnailPath() give for a refused name ends here as null. The caller owns the image.
QImage* loadAsJpeg(const QString& path)
{
    KpImageLoader* loader = KpImageLoader::loader(QStringLiteral("JPEG"));
    if (!loader || path.isEmpty())
        return nullptr;
    return loader->load(path, nullptr, nullptr);
}

} // namespace

// ---- template ------------------------------------------------------------------------------

KpPhotoFunTemplate::KpPhotoFunTemplate(const QDomElement& element)
{
    myText = element.attribute(QStringLiteral("name"));
    myCategory = element.attribute(QStringLiteral("category"));
    fileName = element.attribute(QStringLiteral("filename"));
    const QString orient = element.attribute(QStringLiteral("orientation"));
    if (orient == QLatin1String("landscape"))
        myOrientation = landscape;
    else if (orient == QLatin1String("portrait"))
        myOrientation = portrait;
    const QDomElement font = element.firstChildElement(QStringLiteral("font"));
    if (!font.isNull() && font.hasAttribute(QStringLiteral("maxsize")))
        maxFont = font.attribute(QStringLiteral("maxsize")).toInt();
    // Which of these areas exist decides the type in getType(); an absent one stays null.
    freeText = readArea(element, QStringLiteral("freetextarea"));
    calendarRect = readArea(element, QStringLiteral("calendararea"));
    picture = readArea(element, QStringLiteral("imagearea"));

    // Returning here leaves valid false, so load() keeps the template in its package but not in
    // the central list.
    if (!isPlainFileName(fileName)) {
        qWarning().noquote() << QStringLiteral("KpPhotoFunTemplate::KpPhotoFunTemplate --- WARNING: "
                                               "\"%1\" is no plain file name; the template is left out.")
                                    .arg(fileName);
        return;
    }
    // Only the presence of both files is checked; reading either may still fail later, so callers
    // must handle null.
    valid = QFileInfo::exists(imagePath()) && QFileInfo::exists(thumbnailPath());
}

KpPhotoFunTemplate::~KpPhotoFunTemplate()
{
    // The areas and the thumbnail belong to the template, so a pointer from thumbnail() must not
    // outlive it.
    delete freeText;
    delete calendarRect;
    delete picture;
    delete thumb;
}

QList<KpPhotoFunTemplate::Ptr>& KpPhotoFunTemplate::centralTemplateList()
{
    static QList<Ptr> list;
    return list;
}

void KpPhotoFunTemplate::clearList()
{
    centralTemplateList().clear();
}

// The caller deletes the list. Names are compared with case, so "Birthday" and "birthday" are two
// categories.
QStringList* KpPhotoFunTemplate::getCategories(int t)
{
    auto* categories = new QStringList();
    for (const Ptr& p : std::as_const(centralTemplateList())) {
        if (p->getType() == t && !categories->contains(p->category(), Qt::CaseSensitive))
            categories->append(p->category());
    }
    return categories;
}

QList<KpPhotoFunTemplate::Ptr>* KpPhotoFunTemplate::getGroup(const QString& category, int t)
{
    // The caller owns the list, whose entries are further shares: they stay usable after
    // clearList().
    auto* group = new QList<Ptr>();
    for (const Ptr& p : std::as_const(centralTemplateList())) {
        if (p->getType() == t && p->category() == category)
            group->append(p);
    }
    return group;
}

int KpPhotoFunTemplate::getType() const
{
    // The order matters: a template with both a calendar and a free text area is a calendar, and
    // only one with neither is a frame.
    if (calendarRect)
        return calendar;
    if (freeText)
        return greetingCard;
    return frame;
}

QString KpPhotoFunTemplate::imagePath() const
{
    if (!isPlainFileName(fileName))
        return QString();
    return QDir(KpConfig::instance()->photoFunTemplatesDirectory()).absoluteFilePath(fileName);
}

QString KpPhotoFunTemplate::thumbnailPath() const
{
    if (!isPlainFileName(fileName))
        return QString();
    return QDir(KpConfig::instance()->photoFunThumbnailsDirectory()).absoluteFilePath(fileName);
}

// Records the size on success; until then width and height are 0 and cannot serve to turn an area.
// An orientation given in the XML stands, and an undecided one follows the picture: 800 x 600
// becomes landscape, a square one portrait.
QImage* KpPhotoFunTemplate::loadLargeImage()
{
    KpWaitCursor wait;
    QImage* image = loadAsJpeg(imagePath());
    if (image && !image->isNull()) {
        width = image->width();
        height = image->height();
        if (myOrientation == undecided)
            myOrientation = width > height ? landscape : portrait;
    }
    return image;
}

// The pixmap is kept and stays the template's own. A failed read is not remembered, so the next
// call tries again.
QPixmap* KpPhotoFunTemplate::thumbnail()
{
    if (thumb)
        return thumb;
    std::unique_ptr<QImage> image(loadAsJpeg(thumbnailPath()));
    if (!image || image->isNull())
        return nullptr;
    thumb = new QPixmap(QPixmap::fromImage(*image));
    QPainter painter(thumb);
    // drawRect() paints one pixel beyond the rectangle's width and height, hence the -1: on a 100
    // x 80 thumbnail the outline ends in column 99 and row 79.
    painter.drawRect(thumb->rect().adjusted(0, 0, -1, -1));
    return thumb;
}

QPixmap* KpPhotoFunTemplate::defaultThumbnail()
{
    return new QPixmap();
}

QRect KpPhotoFunTemplate::rotateRectRight(const QRect& a, int pictureHeight)
{
    // A point (x, y) moves to (H - 1 - y, x), so the old bottom edge becomes the left one. With H
    // = 100, (10, 20)-(29, 59) becomes (40, 10)-(79, 29).
    return QRect(QPoint(pictureHeight - 1 - a.bottom(), a.left()),
                 QPoint(pictureHeight - 1 - a.top(), a.right()));
}

QRect KpPhotoFunTemplate::rotateRectLeft(const QRect& a, int pictureWidth)
{
    // The inverse turn, (x, y) to (y, W - 1 - x): with W = 100, (40, 10)-(79, 29) goes back to
    // (10, 20)-(29, 59).
    return QRect(QPoint(a.top(), pictureWidth - 1 - a.right()),
                 QPoint(a.bottom(), pictureWidth - 1 - a.left()));
}

QRect* KpPhotoFunTemplate::theRightOrientationOf(const QRect* area, int orient) const
{
    if (!area)
        return nullptr;
    // Even an area that needs no turn is copied, so the caller can delete any result without
    // touching the template's own.
    if (myOrientation == orient)
        return new QRect(*area);
    if (orient == landscape)
        return new QRect(rotateRectLeft(*area, width));
    return new QRect(rotateRectRight(*area, height));
}

QRect* KpPhotoFunTemplate::pictureArea(int orient) const
{
    return theRightOrientationOf(picture, orient);
}

QRect* KpPhotoFunTemplate::freeTextArea(int orient) const
{
    return theRightOrientationOf(freeText, orient);
}

QRect* KpPhotoFunTemplate::calendarArea(int orient) const
{
    return theRightOrientationOf(calendarRect, orient);
}

// ---- package -------------------------------------------------------------------------------

KpPhotoFunPackage::KpPhotoFunPackage(const QString& file)
{
    // The name must be settled before addPackage(), which uses it as the key; without one from the
    // XML the file name serves. A package whose file cannot be opened is registered too, with
    // valid false.
    myFile = QDir(KpConfig::instance()->photoFunCategoriesDirectory()).absoluteFilePath(file);
    valid = load();
    if (myName.isEmpty())
        myName = file;
    addPackage(this);
}

// The registry holds plain pointers and nothing here takes the package out, so its entry has to be
// removed before a registered package is deleted, as addPackage() does.
KpPhotoFunPackage::~KpPhotoFunPackage() = default;

bool KpPhotoFunPackage::load()
{
    QFile in(myFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // This drops only the package's own shares; templates of an earlier load stay in the central
    // list until clearList().
    templates.clear();
    installed = 0;
    QDomDocument document;
    // A file that opens but does not parse counts as loaded, with no templates.
    if (!document.setContent(&in))
        return true;
    const QDomElement root = document.documentElement();
    if (myName.isEmpty())
        myName = root.attribute(QStringLiteral("package"));
    for (QDomElement e = root.firstChildElement(QStringLiteral("template")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("template"))) {
        KpPhotoFunTemplate::Ptr t(new KpPhotoFunTemplate(e));
        // Unusable templates are kept as well, so totalCount() can exceed installedCount(): with
        // five entries and one missing thumbnail they are 5 and 4.
        templates.append(t);
        if (t->isValid()) {
            ++installed;
            KpPhotoFunTemplate::centralTemplateList().append(t);
        }
    }
    return true;
}

QString KpPhotoFunPackage::name() const
{
    if (myName.isEmpty())
        return KpTR::TRANSLATE(tr("Unnamed packet"), tr("@Paket ohne Namen"));
    return myName;
}

QMap<QString, KpPhotoFunPackage*>& KpPhotoFunPackage::packageList()
{
    static QMap<QString, KpPhotoFunPackage*> registry;
    return registry;
}

KpPhotoFunPackage* KpPhotoFunPackage::findPackage(const QString& name)
{
    return packageList().value(name, nullptr);
}

void KpPhotoFunPackage::addPackage(KpPhotoFunPackage* package)
{
    if (!package)
        return;
    const QString key = package->name();
    KpPhotoFunPackage* older = packageList().value(key, nullptr);
    // Adding the same package again must not delete it, hence the second test. Since a replaced
    // package is deleted here, registered ones have to be created with new.
    if (older && older != package) {
        packageList().remove(key);
        // Its templates live on where the central list or a view still holds them.
        delete older;
    }
    packageList().insert(key, package);
}

// ---- icon item -----------------------------------------------------------------------------

KpPhotoFunIconViewItem::KpPhotoFunIconViewItem(QListWidget* view, const KpPhotoFunTemplate::Ptr& shown)
    : QListWidgetItem(view), myTemplate(shown)
{
    setText(shown ? shown->text() : QString());
    // Building an item reads the thumbnail from disk unless the template already has it. A null
    // template gives an empty text and an empty icon.
    setIcon(QIcon(pixmap()));
    setFlags(flags() & ~(Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled));
}

QPixmap KpPhotoFunIconViewItem::pixmap() const
{
    QPixmap* own = myTemplate ? myTemplate->thumbnail() : nullptr;
    return own ? *own : QPixmap();
}
