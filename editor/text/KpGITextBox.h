#ifndef KPGITEXTBOX_H
#define KPGITEXTBOX_H

// A rich-text box: one HTML document laid out in a box whose width the user chooses while
// its height follows the text, optionally on a background colour, with a frame like image
// boxes. The box keeps its HTML at real point sizes (what the layout XML and the edit dialog
// see); its document holds every size ten times larger and the item's matrix shrinks it back.
// Rich text loads nothing from outside: pictures and style sheets named by a template stay
// out.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QGraphicsTextItem>

#include "KpGIFrame.h"

namespace fun_040904 {

class KpGIPageGroup;
class KpGIText;

class KpGITextBox : public KpGIFrame, public QGraphicsTextItem
{
public:
    enum { Type = UserType + 7 };

    explicit KpGITextBox(KpGIPageGroup* pageGroup);
    KpGITextBox(const QDomElement& element, KpGIPageGroup& pageGroup);
    KpGITextBox(const KpGITextBox& source, KpGIBase& parent);
    explicit KpGITextBox(const KpGIText& text);
    ~KpGITextBox() override;

    static KpGITextBox* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);
    // One paragraph of the text (escaped; newlines become line breaks) in the font, colour
    // and horizontal alignment.
    static QString createHtml(const QString& text, const QFont& font, const QColor& color,
                              Qt::Alignment alignment);
    // Every first "font-size:…pt" of a style attribute times 10 (or 0.1 with inverse).
    static QString convertHtml(const QString& html, bool inverse);
    // The markup the box's document may show: no pictures.
    static QString withoutPictures(const QString& html);
    static QString defaultText();
    static double pointsPerUnit();
    QString defaultHtml() const;
    QFont defaultFont() const;

    // ---- KpGIBase / KpGIFrame ------------------------------------------------------------
    QGraphicsItem* toGI() override { return this; }
    const QGraphicsItem* toGI() const override { return this; }
    QRectF selectionRect() const override { return QGraphicsTextItem::boundingRect(); }
    QStringList checkQuality() const override;
    QStringList checkCompletness() const override;
    QTransform matrixGI() const override;
    void setMatrixGI(const QTransform& matrix, bool combine) override;
    void clearContent() override;
    bool hasContent() const override;
    bool canEdit() const override { return true; }
    void editItem() override { editInDialogAndAddSimpleCommand(); }
    KpGIBase* tryCopy(KpGIBase& parent) const override;
    void save() override;
    void restore() override;
    bool modifyRestrictionsToStandard(int restrictions) override;
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    void appendCommandMouseRelease(QGraphicsSceneMouseEvent* event) override;
    void resizeEvent(QGraphicsSceneMouseEvent* event) override;
    bool canResize() const override { return !isFixed() && textWidth() != -1; }
    bool canRotate() const override { return !isFixed(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QString toolTipText() const override;
    QString itemDescription() const override;
    virtual bool appendCommandResized(bool checkLocation);

    // ---- the Qt item ---------------------------------------------------------------------
    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;
    QRectF boundingRect() const override { return boundingRectGI(); }
    void prepareBoundsChangeGI() override { prepareGeometryChange(); }
    bool contains(const QPointF& point) const override { return containsGI(point); }
    QPainterPath shape() const override;

    // ---- content -------------------------------------------------------------------------
    void setHtml(const QString& html);
    QString toHtml() const { return myHtml; }
    QColor backgroundColor() const { return myBackgroundColor; }
    void setBackgroundColor(const QColor& color) { myBackgroundColor = color; }
    bool usesBackgroundColor() const { return myUsesBackgroundColor; }
    void setUsesBackgroundColor(bool on) { myUsesBackgroundColor = on; }
    // Runs the edit dialog; an accepted dialog whose text keeps a place the customer accepts
    // becomes one command. True when it did.
    bool editInDialogAndAddSimpleCommand();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void setUpDocument();
    bool showsDefaultText() const;
    // Snaps the dragged edge of a resize to the edges of the other items (axis-parallel or
    // quarter-turned boxes only); r0 is the rectangle at the press, p the handle's corner.
    void applyResizeMagnets(const QRectF& r0, const QPointF& p);

    QRectF myPressRect;
    QColor myBackgroundColor = QColor(Qt::white);
    bool myUsesBackgroundColor = false;
    QString myHtml;
};

} // namespace fun_040904

#endif // KPGITEXTBOX_H
