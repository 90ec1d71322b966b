#ifndef KPGICOLOR_H
#define KPGICOLOR_H

// A colour area: a rectangle filled with one colour (with alpha). As a background it covers
// one page; page templates may hold colour areas too. Read from "frame" elements of role
// "color".

#include <QtGui/QColor>

#include "KpGIRect.h"

namespace fun_040904 {

class KpGIColor : public KpGIRect
{
public:
    KpGIColor(const QDomElement& element, KpGIPageGroup& pageGroup);
    explicit KpGIColor(KpGIPageGroup* pageGroup);
    KpGIColor(const QRectF& rect, const QColor& color, bool background,
              const QVector<int>& pageIDs);
    ~KpGIColor() override;

    static KpGIColor* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);

    enum { Type = UserType + 5 };
    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;

    QStringList checkQuality() const override { return QStringList(); }
    QStringList checkCompletness() const override { return QStringList(); }
    bool canEdit() const override { return true; }
    // A background area gives its pages the new colour through the background command; any
    // other area changes its own colour as one undo step.
    void editItem() override;
    KpGIBase* tryCopy(KpGIBase&) const override { return nullptr; }
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;

    QColor color() const { return myColor; }
    void setColor(const QColor& color);

private:
    QColor myColor = QColor(0, 0, 0);
};

} // namespace fun_040904

#endif // KPGICOLOR_H
