#ifndef KPPHOTOFUNTEMPLATE_H
#define KPPHOTOFUNTEMPLATE_H

// The templates of the single-photo fun editor and the packages that describe them.  A package
// is an XML file in the photo-fun categories folder; each of its templates has a large picture
// in the templates folder and a thumbnail of the same file name in the thumbnails folder.
// Usable templates are kept in one process-wide list, shared with their packages.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtWidgets/QListWidgetItem>

class QDomElement;
class QImage;
class QListWidget;

class KpPhotoFunTemplate : public QObject
{
    Q_OBJECT
public:
    enum orientation { portrait = 0, landscape = 1, undecided = 2 };
    enum type { calendar = 0, greetingCard = 1, frame = 2 };
    using Ptr = QSharedPointer<KpPhotoFunTemplate>;

    explicit KpPhotoFunTemplate(const QDomElement& element);
    ~KpPhotoFunTemplate() override;

    // ---- the central list ------------------------------------------------------------------
    static QList<Ptr>& centralTemplateList();
    // Empties the central list; the templates stay with their packages.
    static void clearList();
    // The distinct categories of the templates of the type, in order of first appearance.
    static QStringList* getCategories(int type);
    // The templates of the category and type, in list order.
    static QList<Ptr>* getGroup(const QString& category, int type);

    bool isValid() const { return valid; }
    bool isCalendar() const { return getType() == calendar; }
    bool isGreetingCard() const { return getType() == greetingCard; }
    bool isFrame() const { return getType() == frame; }
    int getType() const;
    QString text() const { return myText; }
    QString category() const { return myCategory; }
    QString thumbnailFile() const { return fileName; }
    int maxFontSize() const { return maxFont; }
    // The own orientation: 0 portrait, 1 landscape, 2 undecided until the large picture is read.
    int rawOrientation() const { return myOrientation; }
    // The orientation in which the template is shown by default (undecided counts as portrait).
    int getOrientation() const { return myOrientation == landscape ? landscape : portrait; }
    int largeWidth() const { return width; }
    int largeHeight() const { return height; }

    // Paths in the templates and the thumbnails folder; empty for a file name that is not a
    // plain name.
    QString imagePath() const;
    QString thumbnailPath() const;
    // The large picture (owned by the caller), or null.
    QImage* loadLargeImage();
    // The thumbnail with a one-pixel outline, made on first use; null when it cannot be read.
    QPixmap* thumbnail();
    static QPixmap* defaultThumbnail();

    // The area in the asked orientation, owned by the caller; null when there is none.
    QRect* pictureArea(int orient) const;
    QRect* freeTextArea(int orient) const;
    QRect* calendarArea(int orient) const;

    // Quarter turns of an area with the picture: clockwise in a picture H pixels high,
    // counter-clockwise in a picture W pixels wide.
    static QRect rotateRectRight(const QRect& area, int pictureHeight);
    static QRect rotateRectLeft(const QRect& area, int pictureWidth);

private:
    QRect* theRightOrientationOf(const QRect* area, int orient) const;

    bool valid = false;
    QString myText;
    QString myCategory;
    QString fileName;
    QRect* freeText = nullptr;
    QRect* calendarRect = nullptr;
    QRect* picture = nullptr;
    int myOrientation = undecided;
    int width = 0;
    int height = 0;
    int maxFont = -1;
    QPixmap* thumb = nullptr;
};

class KpPhotoFunPackage : public QObject
{
    Q_OBJECT
public:
    // The package of a file name in the categories folder; it enters the registry.
    explicit KpPhotoFunPackage(const QString& file);
    ~KpPhotoFunPackage() override;

    bool load();
    QString name() const;
    QString file() const { return myFile; }
    bool isValid() const { return valid; }
    int totalCount() const { return int(templates.size()); }
    int installedCount() const { return installed; }
    const QList<KpPhotoFunTemplate::Ptr>& templateList() const { return templates; }

    // A package replaces (and deletes) an older one of the same name.
    static void addPackage(KpPhotoFunPackage* package);
    static QMap<QString, KpPhotoFunPackage*>& packageList();
    static KpPhotoFunPackage* findPackage(const QString& name);

private:
    bool valid = false;
    QString myName;
    QString myFile;
    QList<KpPhotoFunTemplate::Ptr> templates;
    int installed = 0;
};

// One template in the template view: its text under its thumbnail.
class KpPhotoFunIconViewItem : public QListWidgetItem
{
public:
    KpPhotoFunIconViewItem(QListWidget* view, const KpPhotoFunTemplate::Ptr& shown);
    QPixmap pixmap() const;
    QString text() const { return QListWidgetItem::text(); }
    KpPhotoFunTemplate* shownTemplate() const { return myTemplate.data(); }
    KpPhotoFunTemplate::Ptr sharedTemplate() const { return myTemplate; }

private:
    KpPhotoFunTemplate::Ptr myTemplate;
};

#endif // KPPHOTOFUNTEMPLATE_H
