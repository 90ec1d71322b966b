#ifndef KPGITEXT_H
#define KPGITEXT_H

// A one-line text of a page: one font, one colour, placed by an alignment point. The Qt item
// holds its font at ten times the user's point size; the item's matrix carries the reverse
// factor with the conversion to document units, so everything outside the item (dialogs,
// commands, the layout XML) sees user points and a matrix without that factor. A new text
// shows a placeholder ("Your text") that counts as no content.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsSimpleTextItem>

#include "KpGIBase.h"

namespace fun_040904 {

class KpGIPageGroup;
class KpGITextEditor;

class KpGIText : public KpGIBase, public QGraphicsSimpleTextItem
{
public:
    enum { Type = UserType + 2 };

    explicit KpGIText(KpGIPageGroup* pageGroup);
    KpGIText(const QDomElement& element, KpGIPageGroup& pageGroup);
    KpGIText(const KpGIText& source, KpGIBase& parent);
    ~KpGIText() override;

    static KpGIText* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);
    static QFont defaultFont();
    static QColor defaultColor() { return QColor(Qt::black); }
    static QString defaultText();

    // ---- KpGIBase ------------------------------------------------------------------------
    QGraphicsItem* toGI() override { return this; }
    const QGraphicsItem* toGI() const override { return this; }
    QRectF selectionRect() const override { return QGraphicsSimpleTextItem::boundingRect(); }
    void drawSelectionRect(QPainter* painter, const QStyleOptionGraphicsItem* option,
                           QWidget* widget) override;
    QStringList checkQuality() const override { return QStringList(); }
    QStringList checkCompletness() const override;
    QTransform matrixGI() const override;
    void setMatrixGI(const QTransform& matrix, bool relative) override;
    void clearContent() override { setText(defaultText()); }
    bool hasContent() const override;
    bool canEdit() const override { return true; }
    void editItem() override;
    KpGIBase* tryCopy(KpGIBase& parent) const override;
    KpMenuGI* contextMenu() override;
    bool rightClickAction(const QString& action) override;
    bool acceptDragDropEvent(QGraphicsSceneDragDropEvent* event) override;
    bool modifyRestrictionsToStandard(int restrictions) override;
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    void appendCommandMouseRelease(QGraphicsSceneMouseEvent* event) override;
    bool canResize() const override { return !isFixed(); }
    bool canRotate() const override { return !isFixed(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QString toolTipText() const override;

    // ---- the Qt item ---------------------------------------------------------------------
    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;
    QRectF boundingRect() const override;
    void prepareBoundsChangeGI() override { prepareGeometryChange(); }
    bool contains(const QPointF& point) const override { return containsGI(point); }
    QPainterPath shape() const override;

    // ---- text, font, colour --------------------------------------------------------------
    // The font in user points.
    QFont font() const;
    // Both keep the document matrix and the alignment point.
    void setFont(const QFont& font);
    void setText(const QString& text);
    QString text() const { return QGraphicsSimpleTextItem::text(); }
    QColor color() const { return brush().color(); }
    void setColor(const QColor& color);
    Qt::Alignment alignment() const { return myAlignment; }
    void setAlignment(Qt::Alignment alignment);
    QPointF alignPoint() const;

    bool hasConvertButton() const;
    QRectF convertButtonRect() const;

    bool chooseFont();
    // Whether the text may take the font: a font that moves it out of the printable area asks
    // the same question as a move (asked, when given, tells whether it was put). The text keeps
    // its present font either way.
    bool acceptsFont(const QFont& font, bool* asked = nullptr);
    // Whether the font would make the text reach out of the printable area further than now.
    bool fontLeavesPrintableArea(const QFont& font);
    bool chooseTextColor();
    bool trySetTextColor(QGraphicsSceneDragDropEvent* event);
    // Turns the text into a text box (one undo step, taken back when its editor is
    // cancelled). Answers whether the box stayed.
    bool convertToTextBox();
    // Called by the in-place editor when it loses the focus, with the empty text when
    // nothing changed.
    void closeEditor(const QString& text);
    bool isEditing() const { return myEditing != 0; }
    KpGITextEditor* editor() const { return myEditor; }

protected:
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintConvertButton(QPainter* painter);

private:
    void updateAlignmentMatrix();
    void applyFontAndColor(const QFont& font, const QColor& color);
    // The macro that sets a font or colour on this text and offers it to the other texts. A
    // font change asks whether to leave the printable area at most once: when this text was
    // asked (placeAnswered), its answer holds for every other text the font moves out.
    void pushFontChange(const QFont& font, bool placeAnswered = false);
    void pushColorChange(const QColor& color);
    KpGIPageGroup* pageGroup() const;
    QString convertButtonCaption() const;
    QFont convertButtonFont() const;

    int myEditing = 0;
    KpGITextEditor* myEditor = nullptr;
    Qt::Alignment myAlignment;
    QTransform myAlignmentMatrix;
};

} // namespace fun_040904

#endif // KPGITEXT_H
