#ifndef KPPRODUCTFILERESEARCH_H
#define KPPRODUCTFILERESEARCH_H

#include <QString>
#include <QStringList>

class KpAbstractProduct;
class QPixmap;

// Finds a product's picture, thumbnail picture and description text in the resources by
// trying its names one after the other: product ID, name, product line, generic name, the
// property values and finally "default".
//
// Searched folders: the plug-in's "specialinfos" resource folder (products of a plug-in),
// then the data root's special-infos folder.  A "<name>.link" file names files elsewhere,
// one per line.  Names and link lines never lead out of the searched folder (or, for lines
// starting with a separator, out of the data root).  File names are compared
// case-sensitively.
class KpProductFileResearch
{
public:
    // The folders searched for a product's own files, in order.
    static QStringList folders(const KpAbstractProduct& product);

    // The names tried, in order, empty ones included (callers skip them).
    static QStringList researchNames(const KpAbstractProduct& product);

    // Path of the product picture (the thumbnail picture when asked), or empty text.
    static QString productImage(const KpAbstractProduct& product, bool thumbnail);
    // The description text, or empty text.
    static QString productText(const KpAbstractProduct& product);
    // A new thumbnail pixmap of the product's thumbnail picture (owned by the caller), or
    // null when there is no picture or it cannot be loaded.
    static QPixmap* buildThumbnail(const KpAbstractProduct& product);

    // The first product file found with that name suffix, or empty text.
    static QString tryNames(const KpAbstractProduct& product, const QString& suffix,
                            const QStringList& extensions);
    // Paths of the product's files in the folders.
    static QStringList pathsOfStandardProductFileResearch(const KpAbstractProduct& product,
                                                          const QStringList& folders,
                                                          const QString& suffix,
                                                          bool plainNamesAllowed,
                                                          const QStringList& extensions);
    // Paths of files named `name` or `name.*` (or named by `name.link`) in the first folder
    // that has any; only those whose suffix is in the extensions when some are given.
    static QStringList pathsOfStandardProductAspectFileResearch(const QString& name,
                                                                const QStringList& folders,
                                                                const QStringList& extensions);

    // Base names of the product's picture files (thumbnail names first when asked).
    static QStringList possibleFileNames(const KpAbstractProduct& product, bool thumbnail);
    // The first "<folder>/<base name>.<extension>" that exists, or empty text.
    static QString tryNames(const KpAbstractProduct& product, const QStringList& baseNames,
                            const QStringList& extensions);

    // True when the text may be used as one file name inside a folder.
    static bool isSafeName(const QString& name);
    // The path a link line names from a folder, or empty text when the line would lead out
    // of the folder (or of the data root for lines starting with a separator).
    static QString resolveLinkLine(const QString& folder, const QString& line);

    // The description text of a text file: the first line, then every further line each
    // followed by one blank.
    static QString readDescription(const QString& path);

private:
    KpProductFileResearch() = delete;
};

#endif // KPPRODUCTFILERESEARCH_H
