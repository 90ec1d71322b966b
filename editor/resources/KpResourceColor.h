#ifndef KPRESOURCECOLOR_H
#define KPRESOURCECOLOR_H

// A colour resource: a folder holding "color.xml", whose root "color" carries the colour as
// eight hexadecimal digits AARRGGBB. A missing file or attribute reads as black. A double
// click in its browser makes the colour the background of every page of the current page
// group; text items and colour areas read it when it is dropped on them.

#include <QtGui/QColor>
#include <QtXml/QDomDocument>

#include "KpResource.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

class KpGScene;

class KpResourceColor : public KpResource
{
public:
    explicit KpResourceColor(const QDir& dir);
    ~KpResourceColor() override;

    // Read on first use and kept; edit() changes it in memory before writing it.
    KpVarnLayoutElement docElement() const;
    QColor color() const;

    static bool saveDom(const QDir& folder, const QDomDocument& document);
    // New own colour resources inside the folder ("NNNNNNNN", no suffix); null when nothing
    // was made. The caller owns the result.
    static KpResourceColor* trySaveNew(const QDir& folder, const QDomDocument& document);
    static KpResourceColor* trySaveNew(const QDir& folder, const QColor& color);
    static KpResourceColor* tryEditAndSaveNew(const QDir& folder);

    // The tooltip composed from a colour when the info file has none: "RGB-Wert: RRGGBB",
    // and "\nTransparenz-Wert: N%" unless the colour is opaque after rounding.
    static QString composedToolTip(const QColor& color);
    // Red, green and blue as six upper-case hexadecimal digits.
    static QString rgbDigits(const QColor& color);
    // The alpha as a rounded percentage.
    static int alphaPercent(const QColor& color);

    QPixmap thumb(bool quiet = false) override;
    QString toolTip() const override;
    bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser) override;
    bool edit() override;

    // The colour as background of every page of the scene, one undo macro
    // "SetNewBackgroundColor"; false without a scene or pages.
    bool applyToScene(KpGScene* scene) const;

private:
    mutable QDomDocument myDocument;
};

} // namespace fun_040904

#endif // KPRESOURCECOLOR_H
