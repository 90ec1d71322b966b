#ifndef KPRESOURCEIMG_H
#define KPRESOURCEIMG_H

// A picture stored as a resource folder: the original ("original.<suffix>"), a preview of at
// most 250000 pixels, a thumbnail of at most 2400 pixels made from the preview, and
// "img_info.xml" recording the optimiser's notes, the edit steps, the EXIF orientation and
// where a customer's picture came from. A folder with "reference.xml" stands for another
// picture folder inside the data root; every picture question then goes there.

#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtXml/QDomDocument>

#include <functional>
#include <memory>

#include "KpResource.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

class KpResourceImg : public KpResource
{
public:
    explicit KpResourceImg(const QDir& dir);
    KpResourceImg(const QString& path, const QSizeF& sizeOriginal);
    // A copy as a new own folder beside the given one; the original is copied byte for byte.
    explicit KpResourceImg(KpResourceImg* other);
    ~KpResourceImg() override;

    // New own resource in the folder from a picture in memory (saved as "original.jpg"); the
    // picture stays the caller's. Null on failure (after the critical box).
    static KpResourceImg* createNewImg(const QImage& picture, const QDir& folder);
    // New own resource in the folder from a customer's file; *copyFailed tells whether the
    // copy failed (untouched when the file cannot be read). Null on failure.
    static KpResourceImg* createNewImg(const QString& file, const QDir& folder,
                                       bool* copyFailed = nullptr);

    // The copy of a customer's file (QFile::copy unless set; null restores it).
    using FileCopier = std::function<bool(const QString& from, const QString& to)>;
    static void setFileCopier(FileCopier copier);

    static int pixelHintPreview();
    static int pixelHintThumb();
    // The picture reduced to the pixel budget (sides truncated, aspect ignored, averaged).
    static QImage reduceToBudget(const QImage& picture, int budget);
    // Degrees of an EXIF orientation text.
    static int rotationOfOrientation(const QString& orientation);

    // ---- KpResource ------------------------------------------------------------------------
    QPixmap thumb(bool quiet = false) override;
    bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser) override;

    // ---- pictures ---------------------------------------------------------------------------
    virtual QImage* originalImage(bool previewFallback = false);
    virtual QPixmap original(bool previewFallback = false);
    virtual QPixmap loadOriginal(bool previewFallback = false);
    virtual void unloadOriginal();
    virtual QPixmap preview();
    virtual void unloadPreview();
    virtual KpResourceImg* cloneIfNotReadOnly(const QDir& target);

    bool hasOriginal(bool own = false);
    bool hasPreview(bool own = false);
    QSizeF sizeOriginal();
    KpResourceImg* reference();
    bool isInResourceDir() const;
    void createFromOriginal();
    bool createThumbFile(const QImage& preview);
    void init(const QImage& original, bool keepPreview);

    // ---- picture information ----------------------------------------------------------------
    bool loadImgInfo();
    bool saveImgInfo();
    bool inheritImgInfoFrom(const KpResourceImg* other);
    bool addOptimizeInfo(const QString& text);
    bool addEditInfo(const QString& text);
    QStringList optimizeInfos() const;
    QStringList editInfos() const;
    KpVarnLayoutElement optimizeListElement() const;
    KpVarnLayoutElement editListElement();
    void addOrientationInfo(const QString& text);
    QString orientationInfo() const;
    int rotation() const;
    void setOriginAbsolutePath(const QString& path);
    // Records the size and fingerprint of the folder's original file as it was copied in
    // ("original_bytes", "original_sha256"): the host finds a copy damaged since by them.
    void recordOriginalCopy(const QString& file);
    QStringList originAbsolutePath() const;
    // The folder's original file ("original.png", "original.JPG", ...; the referenced folder's
    // for a folder that stands for another; "original.jpg" when there is none) as a path
    // relative to the main program's working folder (the form in which the order files and
    // the missing-picture lists name pictures).
    QString originalReference() const;
    bool importExifToImgInfo();
    const QDomDocument& imgInfo() const { return myImgInfo; }

private:
    bool createImgInfoIfMissig();
    void initReference();
    QStringList originalFiles(bool previewFallback) const;
    static QStringList childTexts(const QDomDocument& document, const QString& list,
                                  const QString& item);

    QSizeF mySizeOriginal = QSizeF(-1, -1);
    QPixmap* myPreview = nullptr;
    QPixmap* myOriginal = nullptr;
    bool* myHasOriginal = nullptr;
    QDomDocument myImgInfo;
    // Null until first needed; then holds the referenced resource or null.
    std::unique_ptr<std::unique_ptr<KpResourceImg>> myReference;
};

} // namespace fun_040904

#endif // KPRESOURCEIMG_H
