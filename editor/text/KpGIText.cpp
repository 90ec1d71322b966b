/*
 * Implements a text item that is placed, styled and edited on a page. The Qt item holds the font
 * at ten times the user's size, so its matrix differs from the document matrix by a scale and an
 * alignment shift; matrixGI and setMatrixGI convert between the two. setText, setFont and
 * setAlignment read the document matrix, recompute the shift and write the matrix back, which
 * keeps the anchor in place. Choices from menus, drops and gestures end in undo commands, usually
 * grouped in a macro. While the text is edited in place, a KpGITextEditor stands in the scene
 * instead, and closeEditor brings the text back.
 */
#include "KpGIText.h"

#include <optional>

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

#include "KpComAddItem.h"
#include "KpComChangeText.h"
#include "KpComDeleteItem.h"
#include "KpComChangeTextFont.h"
#include "KpComMove.h"
#include "KpComSetTextFontColor.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGITextBox.h"
#include "KpGITextEditor.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLayoutWidget.h"
#include "KpMenuGI.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpPrinter.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceColor.h"

namespace fun_040904 {

namespace {

const QString colorsFormat = QStringLiteral("kp-resource/colors");

double storedPointsPerUnit()
{
    // With a host factor of 2.54 and a correction factor of 1 this is 72 / 25.4 * 10, about 28.35
    // stored points per unit.
    static const double factor = KpFontTools::convertPointsPerUnit();
    return factor;
}

// The Qt item holds ten times the user's size, in whole points.
QFont toStoredPoints(const QFont& font)
{
    return KpFontTools::convertFont(font, false);
}

const KpEditorTexts tr2("QObject");

} // namespace

// ---- construction ------------------------------------------------------------------------------

KpGIText::KpGIText(KpGIPageGroup* pageGroup)
    : KpGIBase(QDomElement()), QGraphicsSimpleTextItem(pageGroup)
{
    // Text and font go in through Qt's setters first, without the matrix round trip of the class's
    // own; setFont below then computes the alignment shift from the size of the real content.
    QGraphicsSimpleTextItem::setText(defaultText());
    QGraphicsSimpleTextItem::setFont(toStoredPoints(defaultFont()));
    setBrush(defaultColor());
    setFont(defaultFont());
    appendToAllPages(nullptr);
    standardGIAssigns();
    setFlag(ItemIsFocusable, true);
    positionOnFirstPage();
    // A new text takes the font and colour the user chose last.
    if (KpComplexProduct* document = product()) {
        if (KpVarnLayoutElement* last = document->lastTextSettings()) {
            // setFont keeps the document matrix, so the position given by positionOnFirstPage
            // survives the change of font.
            setFont(last->font(defaultFont()));
            setColor(last->color(defaultColor(), QStringLiteral("color")));
        }
    }
}

KpGIText::KpGIText(const QDomElement& element, KpGIPageGroup& pageGroup)
    : KpGIBase(element), QGraphicsSimpleTextItem(&pageGroup)
{
    // Order matters here: the alignment shift depends on the alignment, the text and the font, and
    // setMatrixGI uses that shift. So the alignment is read first and the matrix is set last.
    myAlignment = myElement.align();
    const KpVarnLayoutElement textElement(myElement.child(QStringLiteral("text")));
    QString content = textElement.text();
    // An empty text element is how fitVLXmlElement saves an untouched placeholder.
    if (content.isEmpty())
        content = defaultText();
    QGraphicsSimpleTextItem::setText(content);
    // There is no document matrix to preserve yet, so the font is applied without the round trip
    // that setFont makes.
    applyFontAndColor(textElement.font(QFont()),
                      textElement.color(defaultColor(), QStringLiteral("color")));
    // The element's matrix is a document matrix: it gets the font factor and alignment.
    setMatrixGI(myElement.matrix(), false);
    standardGIAssigns();
    // A background text takes no drops, and so no colour dragged onto it.
    setAcceptDrops(!myBackground);
    setFlag(ItemIsFocusable, true);
}

KpGIText::KpGIText(const KpGIText& source, KpGIBase& parent)
    : KpGIBase(source, parent), QGraphicsSimpleTextItem(parent.toGI())
{
    // The alignment has to be copied before setFont, which recomputes the shift for the
    // placeholder's size from it.
    myAlignment = source.myAlignment;
    myAlignmentMatrix = source.myAlignmentMatrix;
    // A copy shows the placeholder in the source's font, alignment and colour.
    QGraphicsSimpleTextItem::setText(defaultText());
    setBrush(source.brush());
    setFont(source.font());
    standardGIAssigns(source, parent);
}

KpGIText::~KpGIText()
{
    prepareDelete();
}

// Answers null unless the element is a frame whose first child element is a text, so a caller can
// go on to try another item type. The new item belongs to the page group as its child.
KpGIText* KpGIText::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    if (element.tagName() != QLatin1String("frame") ||
        element.firstChildElement().tagName() != QLatin1String("text"))
        return nullptr;
    return new KpGIText(element, pageGroup);
}

QFont KpGIText::defaultFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Times"));
        f.setPointSize(32);
        return f;
    }();
    return font;
}

// Doubles as the mark of a text not yet filled in: the content check, tool tip, saving and
// printing all compare with it. A customer's text that reads exactly the same is treated as the
// placeholder.
QString KpGIText::defaultText()
{
    return tr2("Your text", "@Hier steht Ihr Text");
}

// Walks up the parents, since the text may lie in nested items. Null when no page group is above
// it, as while the editor has taken its place.
KpGIPageGroup* KpGIText::pageGroup() const
{
    for (QGraphicsItem* gi = parentItem(); gi; gi = gi->parentItem()) {
        if (gi->type() == KpProductPluginFactory::PageGroupType)
            return static_cast<KpGIPageGroup*>(gi);
    }
    return nullptr;
}

KpGIBase* KpGIText::tryCopy(KpGIBase& parent) const
{
    return new KpGIText(*this, parent);
}

// ---- font, text, alignment ----------------------------------------------------------------------

QFont KpGIText::font() const
{
    // The reverse of toStoredPoints: 32 points are stored as 320 and answered as 32.
    return KpFontTools::convertFont(QGraphicsSimpleTextItem::font(), true);
}

// Leaves the item's matrix as it was, although the alignment shift may have changed; the caller
// sets the matrix afterwards.
void KpGIText::applyFontAndColor(const QFont& font, const QColor& color)
{
    QGraphicsSimpleTextItem::setFont(toStoredPoints(font));
    setBrush(color);
    updateAlignmentMatrix();
}

void KpGIText::setFont(const QFont& font)
{
    // The matrix must be read before the font changes, because matrixGI takes out the shift that
    // belongs to the old size. For a right-aligned text that grows from 100 to 120 stored points
    // in width, the shift goes from -100 to -120 and the right edge stays where it was.
    const QTransform m = matrixGI();
    QGraphicsSimpleTextItem::setFont(toStoredPoints(font));
    updateAlignmentMatrix();
    setMatrixGI(m, false);
}

void KpGIText::setText(const QString& text)
{
    const QTransform m = matrixGI();
    QGraphicsSimpleTextItem::setText(text);
    // The new text has another width, so centred and right-aligned texts need a new shift before
    // the matrix is written back.
    updateAlignmentMatrix();
    setMatrixGI(m, false);
    // The tool tip differs between the placeholder and a real text.
    updateToolTip();
}

void KpGIText::setColor(const QColor& color)
{
    // Only the colour is replaced; the brush keeps its style.
    QBrush b = brush();
    b.setColor(color);
    setBrush(b);
}

void KpGIText::setAlignment(Qt::Alignment alignment)
{
    // The document matrix stays the same while the shift changes, so the text itself moves: going
    // from left to right alignment puts it one text width further left along its own line.
    const QTransform m = matrixGI();
    myAlignment = alignment;
    updateAlignmentMatrix();
    setMatrixGI(m, false);
}

// The anchor as a fraction of the text's size: 0 is left or top, 0.5 the centre, 1 right or
// bottom. Without any alignment it is the top left corner.
QPointF KpGIText::alignPoint() const
{
    if (!myAlignment)
        return QPointF(0, 0);
    const double x = (myAlignment & Qt::AlignRight)     ? 1.0
                     : (myAlignment & Qt::AlignHCenter) ? 0.5
                                                        : 0.0;
    const double y = (myAlignment & Qt::AlignBottom)    ? 1.0
                     : (myAlignment & Qt::AlignVCenter) ? 0.5
                                                        : 0.0;
    return QPointF(x, y);
}

void KpGIText::updateAlignmentMatrix()
{
    const QPointF a = alignPoint();
    // Qt's rectangle is asked for by name, because the class's own boundingRect includes the
    // convert button while the text is selected and would distort the shift. A centred text of 200
    // by 40 is shifted by -100 and -20.
    const QSizeF size = QGraphicsSimpleTextItem::boundingRect().size();
    myAlignmentMatrix = QTransform::fromTranslate(-a.x() * size.width(), -a.y() * size.height());
}

// Undoes setMatrixGI step by step: the scale by f and the inverted shift cancel the front part of
// the item's matrix and leave the document matrix. Both methods must change together.
QTransform KpGIText::matrixGI() const
{
    const double f = storedPointsPerUnit();
    return QTransform::fromScale(f, f) * myAlignmentMatrix.inverted() * KpGIBase::matrixGI();
}

void KpGIText::setMatrixGI(const QTransform& matrix, bool relative)
{
    const double f = storedPointsPerUnit();
    // Qt applies the leftmost matrix first: shift to the anchor, scale stored points to document
    // units, then the document matrix. With f at 28.35, a text 283.5 stored points wide enters the
    // document matrix as 10 units.
    QTransform m = myAlignmentMatrix * QTransform::fromScale(1.0 / f, 1.0 / f) * matrix;
    // A relative matrix acts before the present document matrix. The product is complete after
    // this, which is why the base class is always told that it is not relative.
    if (relative)
        m = m * matrixGI();
    KpGIBase::setMatrixGI(m, false);
}

// ---- content and checks ----------------------------------------------------------------------------

bool KpGIText::hasContent() const
{
    return !text().isEmpty() && text() != defaultText();
}

QStringList KpGIText::checkCompletness() const
{
    if (text() == defaultText())
        return QStringList(tr2("Example text not changed", "@Standardtext nicht verändert"));
    return QStringList();
}

QString KpGIText::toolTipText() const
{
    if (text() == defaultText())
        return tr2("Empty text: Double click to edit", "@Leerer Text: Doppelclick zum Editieren");
    return tr2("Text: Doube click to edit", "@Text: Doppelclick zum Editieren");
}

bool KpGIText::modifyRestrictionsToStandard(int restrictions)
{
    KpGIBase::modifyRestrictionsToStandard(restrictions);
    // The permission is set after the base class has applied its restrictions, so it has the last
    // word.
    if (restrictions == templateRestrictions)
        setAllowEdit(true);
    else
        qDebug() << "KpGIText::modifyRestrictionsToStandard WARNING Not implementet restrictions "
                 << restrictions;
    return true;
}

// ---- layout XML --------------------------------------------------------------------------------

void KpGIText::fitVLXmlElement(KpVarnLayoutElement& element, KpPage*)
{
    // Writes the form that tryNew recognises and the loading constructor reads: a frame with a
    // text child. The alignment read back is the one on the frame.
    element.setTagName(QStringLiteral("frame"));
    element.setAlign(myAlignment);
    KpVarnLayoutElement textElement(element.appendNewChild(QStringLiteral("text")));
    textElement.setFont(font());
    textElement.setColor(color(), QStringLiteral("color"));
    textElement.setAlign(myAlignment);
    // The placeholder is saved as an empty text, so it comes back in the language in use when the
    // layout is loaded.
    textElement.setText(text() == defaultText() ? QString() : text());
}

// ---- painting ---------------------------------------------------------------------------------------

void KpGIText::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!preparePaint(painter, option, widget))
        return;
    KpGScene* scene = kpgscene();
    const bool fine = scene && (scene->pixmapQuality() == 3 || scene->pixmapQuality() == 4);
    painter->setRenderHint(QPainter::Antialiasing, fine);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, fine);
    // The placeholder is an edit hint: output renderings leave it out.
    const bool hint = !scene || !scene->myIsPrinting;
    if (text() == defaultText() && !hint)
        return;
    // Qt draws its own dashed frame around a selected or focused text item. Clearing the state in
    // a copy of the option suppresses it; the selection is drawn by drawSelectionRect.
    QStyleOptionGraphicsItem plain(*option);
    plain.state = QStyle::State_None;
    QGraphicsSimpleTextItem::paint(painter, &plain, widget);
    if (needsFinishLayer(painter))
        finishLayer(painter, KpLayerOptimizeData(QStringLiteral("font_text")));
}

void KpGIText::drawSelectionRect(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                 QWidget* widget)
{
    // The button is painted first, so whatever the base class draws for the selection lies on top
    // of it.
    if (hasConvertButton())
        paintConvertButton(painter);
    KpGIBase::drawSelectionRect(painter, option, widget);
}

QRectF KpGIText::boundingRect() const
{
    // Qt expects an item to paint within this rectangle, and the button hangs below the text.
    // Without a button its rectangle is null and adds nothing.
    return boundingRectGI().united(convertButtonRect());
}

QPainterPath KpGIText::shape() const
{
    // Qt delivers clicks by this shape. Without the button and the corner handles in it, presses
    // on them outside the letters would miss the text.
    QPainterPath path = QGraphicsSimpleTextItem::shape();
    QPainterPath button;
    button.addRect(convertButtonRect());
    return path.united(button).united(cornerRectPath());
}

// ---- convert button ---------------------------------------------------------------------------------

bool KpGIText::hasConvertButton() const
{
    // The one condition for the button: through convertButtonRect it also governs the bounds, the
    // shape and the click in appendCommandMouseRelease.
    return isSelected() && KpPluginConfig::instance()->canConvertToTextBox();
}

QString KpGIText::convertButtonCaption() const
{
    return tr2("Switch to Texteditmode", "@Zur Textbearbeitungs-Form wechseln");
}

QFont KpGIText::convertButtonFont() const
{
    // Dividing by the view scale offsets the zoom: 15 at scale 1 becomes 5 at scale 3.
    // convertButtonRect uses the same height, so the two must change together.
    const double height = 15.0 / viewScale();
    QFont f;
    // Qt accepts only point sizes above zero, hence the lower limit.
    f.setPointSizeF(qMax(0.01, height * 0.626 / KpPluginConfig::instance()->dpiCorrectionFactor()));
    f.setItalic(true);
    return f;
}

QRectF KpGIText::convertButtonRect() const
{
    // The null rectangle contains no point, so a click can't hit a button that isn't shown.
    if (!hasConvertButton())
        return QRectF();
    const double height = 15.0 / viewScale();
    const QFontMetricsF metrics(convertButtonFont());
    // The extra width is the padding of both sides together, as the caption is drawn centred.
    const double width = metrics.horizontalAdvance(convertButtonCaption()) + 5.0 / viewScale();
    const QRectF s = selectionRect();
    return QRectF(s.center().x() - width / 2, s.bottom(), width, height);
}

void KpGIText::paintConvertButton(QPainter* painter)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = convertButtonRect();
    painter->fillRect(r, QColor(0, 0, 0, 255));
    painter->setPen(Qt::white);
    painter->setFont(convertButtonFont());
    painter->drawText(r, Qt::AlignCenter, convertButtonCaption());
    painter->restore();
}

// Replaces the text with a text box and opens the box's dialog, all as one undo step. Answers
// false without a document or when the dialog is declined.
bool KpGIText::convertToTextBox()
{
    KpComplexProduct* document = product();
    if (!document)
        return false;
    // The box is built from the text while that is still in place. Pushing a command also runs it,
    // so the swap is done before the dialog opens, and what the dialog adds falls into the same
    // macro.
    KpGITextBox* box = new KpGITextBox(*this);
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("convertToTextBox"));
    stack->push(new KpComDeleteItem(this));
    stack->push(new KpComAddItem(box));
    const bool accepted = box->editInDialogAndAddSimpleCommand();
    // The macro has to be closed before the undo below, as a stack can't undo while a macro is
    // being composed.
    stack->endMacro();
    if (!accepted) {
        stack->undo();
        // The customer said no to the conversion: it is no step to redo. A step pushed in its
        // place drops it, and taken back as obsolete it leaves the stack as it was before;
        // the Undo and Redo tools hear of both.
        auto* nothing = new QUndoCommand(QStringLiteral("convertToTextBox"));
        stack->push(nothing);
        nothing->setObsolete(true);
        stack->undo();
    }
    return accepted;
}

// ---- menus and choices ------------------------------------------------------------------------------

KpMenuGI* KpGIText::contextMenu()
{
    KpMenuGI* menu = KpGIBase::contextMenu();
    if (!menu)
        return menu;
    // The icon names are also the keys that rightClickAction compares, so a renamed entry needs
    // the same change there.
    menu->addAction(QStringLiteral("font_color_icon"),
                    tr2("Choose Text Color", "@Textfarbe wählen"), 3);
    menu->addAction(QStringLiteral("font_select_icon"), tr2("Choose Font", "@Schrift wählen"), 1);
    if (KpPluginConfig::instance()->canConvertToTextBox())
        menu->addAction(QStringLiteral("convert_to_textbox_icon"), convertButtonCaption(), 1);
    return menu;
}

// Answers true once the action is one of the text's own, even if the customer then cancels the
// dialog. Other actions go to the base class.
bool KpGIText::rightClickAction(const QString& action)
{
    if (action == QLatin1String("font_color_icon")) {
        // On a touch screen the colour browser takes the place of the colour dialog.
        if (isInTouchMode()) {
            if (KpProductPluginFactory::exists()) {
                if (KpLayoutWidget* widget = KpProductPluginFactory::instance()->layoutWidget())
                    widget->setCurrentTab(5);
            }
        } else {
            chooseTextColor();
        }
        return true;
    }
    if (action == QLatin1String("font_select_icon")) {
        chooseFont();
        return true;
    }
    if (action == QLatin1String("convert_to_textbox_icon")) {
        convertToTextBox();
        return true;
    }
    return KpGIBase::rightClickAction(action);
}

// Changes the font of this text and of the others its page group picks, in a single undo step. It
// needs a document, which chooseFont checks beforehand. placeAnswered says that the customer was
// already asked about this text.
void KpGIText::pushFontChange(const QFont& chosen, bool placeAnswered)
{
    KpComplexProduct* document = product();
    // The font that new texts start with is remembered outside the macro.
    if (KpVarnLayoutElement* last = document->lastTextSettings())
        last->setFont(chosen);
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("setFont"));
    stack->push(new KpComChangeTextFont(this, chosen));
    if (KpGIPageGroup* group = pageGroup()) {
        // One change, one question: the first text the font moves out asks (unless this text
        // asked already), and the answer holds for every other text it moves out.
        std::optional<bool> placeOutside;
        // A refusal would have ended chooseFont before this call, so an answered question can only
        // have been a yes.
        if (placeAnswered)
            placeOutside = true;
        group->applyTextChangeToOtherTexts(
            this, false, [this, chosen, &placeOutside](KpGIBase* other) -> QUndoCommand* {
                // The cast relies on the group handing only texts to this callback.
                auto* text = static_cast<KpGIText*>(other);
                // This text has its new font (and its answer) already.
                if (text == this)
                    return nullptr;
                // Suppose this text raised no question and of the others A fits, B and C would
                // reach out, and D fits. A changes without a question and leaves the answer open;
                // B asks. After a no, B and C keep their font while D still changes; after a yes,
                // all four change.
                if (placeOutside) {
                    if (!*placeOutside && text->fontLeavesPrintableArea(chosen))
                        return nullptr;
                } else {
                    bool asked = false;
                    const bool accepted = text->acceptsFont(chosen, &asked);
                    if (asked)
                        placeOutside = accepted;
                    if (!accepted)
                        return nullptr;
                }
                return new KpComChangeTextFont(text, chosen);
            });
    }
    stack->endMacro();
}

void KpGIText::pushColorChange(const QColor& chosen)
{
    KpComplexProduct* document = product();
    if (KpVarnLayoutElement* last = document->lastTextSettings())
        last->setColor(chosen, QStringLiteral("color"));
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("setColor"));
    stack->push(new KpComSetTextFontColor(this, chosen));
    // A colour doesn't alter the text's size, so unlike a font change this needs no question about
    // the printable area.
    if (KpGIPageGroup* group = pageGroup())
        group->applyTextChangeToOtherTexts(this, true, [chosen](KpGIBase* other) {
            return new KpComSetTextFontColor(static_cast<KpGIText*>(other), chosen);
        });
    stack->endMacro();
}

bool KpGIText::chooseFont()
{
    if (!kpgscene() || !product())
        return false;
    bool ok = false;
    const QFont chosen = KpFontTools::selectFont(ok, font());
    bool asked = false;
    // A cancelled or unchanged choice ends here before acceptsFont could ask anything, and no
    // empty undo step is made.
    if (!ok || chosen == font() || !acceptsFont(chosen, &asked))
        return false;
    pushFontChange(chosen, asked);
    return true;
}

// Tries the font on, measures and puts the present one back, without a question or an undo step.
bool KpGIText::fontLeavesPrintableArea(const QFont& chosen)
{
    if (!kpgscene())
        return false;
    const QFont present = font();
    // Measured in the present font, so a text that already reaches out counts only if the new font
    // takes it further.
    const QPainterPath outside = partOutsideSaveArea();
    setFont(chosen);
    const bool leaves = KpGScene::reachesFurtherOut(this, outside);
    setFont(present);
    return leaves;
}

bool KpGIText::acceptsFont(const QFont& chosen, bool* asked)
{
    // The caller may pass null if it doesn't need to know. Without a scene there is nothing to
    // check and the font is accepted.
    if (asked)
        *asked = false;
    KpGScene* scene = kpgscene();
    if (!scene)
        return true;
    const QFont present = font();
    const QPainterPath outside = partOutsideSaveArea();
    // The question is asked with the text shown in the new font, as a move shows the new place,
    // and only when the new font makes it reach out of the printable area.
    setFont(chosen);
    bool accepted = true;
    if (KpGScene::reachesFurtherOut(this, outside)) {
        if (asked)
            *asked = true;
        accepted = scene->checkLocation(this, QString());
    }
    // The old font returns after a yes as well: the change itself is made by the undo command,
    // which must start from the present state.
    setFont(present);
    return accepted;
}

bool KpGIText::chooseTextColor()
{
    if (!kpgscene() || !product())
        return false;
    const QColor chosen = KpDialogs::color(color(), nullptr, QString());
    // An invalid or unchanged colour leaves the undo stack and the remembered colour alone.
    if (!chosen.isValid() || chosen == color())
        return false;
    pushColorChange(chosen);
    return true;
}

bool KpGIText::acceptDragDropEvent(QGraphicsSceneDragDropEvent* event)
{
    return KpGIBase::acceptDragDropEvent(event) ||
           (event && event->mimeData() && event->mimeData()->hasFormat(colorsFormat));
}

// True means that the drop carried a colour and has been dealt with, which includes the warning
// about an incomplete template. False means that it was no colour drop.
bool KpGIText::trySetTextColor(QGraphicsSceneDragDropEvent* event)
{
    if (!event || !event->mimeData() || !event->mimeData()->hasFormat(colorsFormat))
        return false;
    const KpGSceneDragDropEvent drop(event);
    const QString folder = drop.resourceFolder(QStringLiteral("colors"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Incomplete Template.", "@Fehlerhafte Vorlage."),
            tr2("The selected Colortemplate is incomplete",
                "@Die gewählte Farbvorlage ist unvollständig. Bitte kontaktieren Sie den "
                "Dienstleister."),
            QMessageBox::Ok, QMessageBox::Ok);
        return true;
    }
    pushColorChange(KpResourceColor(QDir(folder)).color());
    return true;
}

// ---- in-place editing ----------------------------------------------------------------------------------

void KpGIText::editItem()
{
    // A second call while the editor is open would otherwise replace the editor that closeEditor
    // has to remove.
    if (myEditor)
        return;
    myEditing = 1;
    // The editor is created while the text still has its parent and scene, since taking the text
    // out of the scene clears both.
    myEditor = new KpGITextEditor(this);
    // The editor takes the text's place until it closes.
    if (QGraphicsScene* s = scene())
        s->removeItem(this);
    myEditor->setFocus(Qt::MouseFocusReason);
}

void KpGIText::closeEditor(const QString& newText)
{
    // The text lost its parent when it left the scene and gets it back from the editor. This comes
    // first because the location check and the undo stack below need the text in its scene again.
    if (myEditor && myEditor->parentItem())
        setParentItem(myEditor->parentItem());
    // An empty or unchanged entry keeps the old text and makes no undo step.
    if (!newText.isEmpty() && newText != text()) {
        const QString old = text();
        // Taken before the text changes, so only what the new text adds outside the area counts.
        const QPainterPath outside = partOutsideSaveArea();
        setText(newText);
        KpGScene* scene = kpgscene();
        if (scene && !scene->checkChangedLocation(this, outside)) {
            setText(old);
        } else if (KpComplexProduct* document = product()) {
            // The new text is already set at this point; the command is given the old one.
            document->undoStack()->push(new KpComChangeText(this, old));
        }
    }
    if (myEditor) {
        if (QGraphicsScene* s = myEditor->scene())
            s->removeItem(myEditor);
        // The call may come from one of the editor's own event handlers, so its deletion waits
        // until control is back in the event loop.
        myEditor->deleteLater();
    }
    myEditing = 0;
    myEditor = nullptr;
}

// ---- gestures --------------------------------------------------------------------------------------------

void KpGIText::appendCommandMouseRelease(QGraphicsSceneMouseEvent* event)
{
    KpGScene* scene = kpgscene();
    if (scene)
        scene->setMoveMode(false);
    const QTransform present = matrixGI();
    // Nothing moved, so this was a plain click. It counts for the convert button only in select
    // state 0.
    if (pos() == myOldPosition && present == myOldMatrix) {
        if (mySelectState == 0 && event && convertButtonRect().contains(event->pos()))
            convertToTextBox();
        return;
    }
    // A refused place brings back the old position and matrix, and nothing is pushed.
    if (scene && !scene->checkLocation(this, QString())) {
        restore();
        return;
    }
    KpComplexProduct* document = product();
    if (!document)
        return;
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("setFont"));
    stack->push(new KpComMove(myOldPosition, myOldMatrix, this));
    // A mirrored matrix has a negative determinant; its magnitude is the area scale.
    const double s = std::sqrt(std::abs(present.determinant()));
    // A move or a rotation leaves s at 1 and needs only the first command. Zero and infinite
    // values are kept out because s is used as a divisor below.
    if (s > 0 && std::isfinite(s) && std::abs(s - 1.0) > 1e-9) {
        QFont f = font();
        // A resize is turned into a font size: 32 points at s 1.3 give 41.6, rounded to 42 and
        // never below 1. The last command divides the matrix by s, which returns its area scale to
        // 1 so the enlargement isn't counted twice.
        f.setPointSize(qMax(1, qRound(f.pointSize() * s)));
        stack->push(new KpComChangeTextFont(this, f));
        stack->push(new KpComMove(this, pos(), present * QTransform::fromScale(1.0 / s, 1.0 / s)));
    }
    stack->endMacro();
}

void KpGIText::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The command is made after Qt's handling but before the base class handles the release, so it
    // still sees the select state and old placement of this gesture.
    QGraphicsSimpleTextItem::mouseReleaseEvent(event);
    appendCommandMouseRelease(event);
    KpGIBase::mouseReleaseEvent(event);
}

void KpGIText::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The gesture's state is set before Qt's handler, which can change the selection.
    setStateMousePress(event);
    QGraphicsSimpleTextItem::mousePressEvent(event);
}

void KpGIText::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Qt's own handler is left out, so its dragging of movable items can't add to the movement
    // made here.
    useStateMouseMove(event);
}

void KpGIText::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
    QGraphicsSimpleTextItem::hoverEnterEvent(event);
}

void KpGIText::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
    QGraphicsSimpleTextItem::hoverMoveEvent(event);
}

void KpGIText::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the text only because the constructors make it focusable.
    startMovementKeyboard(event);
}

void KpGIText::keyReleaseEvent(QKeyEvent* event)
{
    endMovementKeyboard(event);
}

void KpGIText::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsSimpleTextItem::dragEnterEvent(event);
    reactOnDragEnter(event);
}

void KpGIText::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsSimpleTextItem::dragLeaveEvent(event);
    reactOnDragLeave(event);
}

void KpGIText::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // Only colours have an effect here; trySetTextColor ignores a drop in another format.
    trySetTextColor(event);
}

} // namespace fun_040904
