#ifndef KPDATARESOURCE_H
#define KPDATARESOURCE_H

// The small value descriptions of the editor that a resource folder keeps as one XML file and
// an item keeps as a child element of its layout element: the frame and the image filter.
// Each reads itself from an element, writes itself back, paints its thumbnail and makes its
// editor dialog and its resource object.

#include <QtCore/QDir>

#include "KpVarnLayoutElement.h"

class QPaintDevice;
class QPainter;

namespace fun_040904 {

class KpEditorDataResource;
class KpResourceData;

class KpDataResource
{
public:
    KpDataResource() {}
    virtual ~KpDataResource() {}

    virtual void fitVLXmlElement(KpVarnLayoutElement& element) const = 0;
    // centred: the editor dialogs' form (true) or the resource thumbnails' form (false).
    virtual void paintThumb(QPaintDevice& device, bool centred) const = 0;
    // A new editor dialog on a copy of this description; the caller owns it.
    virtual KpEditorDataResource* createEditor() const = 0;
    // A new resource object of the matching kind on the folder; writes nothing.
    virtual KpResourceData* createResource(const QDir& folder) const = 0;
    // True when the description changes nothing that is shown.
    virtual bool isNull() const = 0;

    // The common thumbnail background: black at the bottom left to white at the top right.
    void paintThumbBackgroundGradient(QPainter& painter) const;
};

} // namespace fun_040904

#endif // KPDATARESOURCE_H
