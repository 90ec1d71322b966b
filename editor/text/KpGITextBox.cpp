/*
 * Puts a rich text box on a page; the user sets its width, and its height follows from the
 * laid-out text. Two forms of the text run side by side: myHtml keeps the user's point sizes for
 * saving, the Qt document shows them enlarged, and setHtml() brings both in step. The item's
 * matrix turns the enlarged points back into document units. Dialog edits and corner drags end as
 * KpComChangeTextBox commands on the product's undo stack. A corner drag measures from the
 * rectangle and position of the press, so these must be recorded before the first move.
 */
#include "KpGITextBox.h"

#include <cmath>

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextOption>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "KpComChangeTextBox.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPrinter.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpSealedTextDocument.h"
#include "KpTextBoxEditor.h"
#include "KpTypedText.h"

namespace fun_040904 {

namespace {

// Stands for the placeholder in the layout XML, so a stored box does not carry its wording:
// fitVLXmlElement() writes the token, the element constructor puts the present placeholder back.
const QString defaultToken = QStringLiteral("default_text_token");

const KpEditorTexts tr2("QObject");

// Multiplies every point size the document read from its HTML by the factor. The document's
// own parsing has found them, whichever way the style attributes were quoted; sizes in other
// units stay as they are.
void scaleFontSizes(QTextDocument* document, double factor)
{
    // A stretch of the document by character position; entries for block formats have length 0,
    // since just their position is needed.
    struct Span
    {
        int from;
        int length;
        double size;
    };
    // The sizes are collected first and changed afterwards, because merging a format can split or
    // join the fragments the loop is walking over.
    QList<Span> spans;
    QList<Span> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // An empty paragraph has no fragment, its size sits in the block's own character format.
        // Without this pass blank lines would keep their small height between enlarged ones.
        const QTextCharFormat own = block.charFormat();
        if (own.hasProperty(QTextFormat::FontPointSize))
            blocks.append({block.position(), 0, own.fontPointSize()});
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(QTextFormat::FontPointSize))
                spans.append({fragment.position(), fragment.length(), format.fontPointSize()});
        }
    }
    if (spans.isEmpty() && blocks.isEmpty())
        return;
    // Scaling is part of reading the text, not a step the user could undo.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    for (const Span& block : blocks) {
        cursor.setPosition(block.from);
        // The format holds nothing but the size, so the merge leaves family, weight and colour
        // alone. With a factor of 10, a 12 pt entry becomes 120 pt.
        QTextCharFormat format;
        format.setFontPointSize(block.size * factor);
        cursor.mergeBlockCharFormat(format);
    }
    for (const Span& span : spans) {
        cursor.setPosition(span.from);
        // Moving with KeepAnchor selects the run; the merge below then reaches exactly these
        // characters.
        cursor.setPosition(span.from + span.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(span.size * factor);
        cursor.mergeCharFormat(format);
    }
    document->setUndoRedoEnabled(undo);
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

KpGITextBox::KpGITextBox(KpGIPageGroup* pageGroup)
    : KpGIFrame(QDomElement()), QGraphicsTextItem(pageGroup)
{
    // Comes before the content, as it exchanges the document the content is written to.
    setUpDocument();
    clearContent();
    appendToAllPages(nullptr);
    standardGIAssigns();
    setFlag(ItemIsFocusable, true);
    positionOnFirstPage();
    setAcceptDrops(!myBackground);
    // Gives save() and restore() a valid rectangle before the first mouse press sets one.
    myPressRect = QGraphicsTextItem::boundingRect();
}

KpGITextBox::KpGITextBox(const QDomElement& element, KpGIPageGroup& pageGroup)
    : KpGIFrame(element), QGraphicsTextItem(&pageGroup)
{
    setUpDocument();
    myBackgroundColor = myElement.color(QColor(Qt::white), QStringLiteral("color"));
    myUsesBackgroundColor =
        myElement.attribute(QStringLiteral("usesBackgroundColor")) == QLatin1String("true");
    // The element's width is in document units, the item's in its own points. The height is not
    // read, the text yields it.
    setTextWidth(myElement.size().width() * pointsPerUnit());
    // Two stored forms are read: a "textbox" child with complete HTML, or a "plaintext" child
    // whose font, colour and alignment are turned into HTML here. Both end in setHtml(), with
    // sizes in user points.
    const QDomElement box = myElement.child(QStringLiteral("textbox"));
    if (!box.isNull()) {
        QString html = box.text();
        html.replace(defaultToken, defaultText());
        setHtml(html);
    } else {
        const KpVarnLayoutElement plain(myElement.child(QStringLiteral("plaintext")));
        QString content = plain.text();
        // An empty plain text turns into the placeholder, so the box remains visible in the editor
        // and counts as having no content.
        if (content.isEmpty())
            content = defaultText();
        setHtml(createHtml(content, plain.font(QFont()),
                           plain.color(QColor(Qt::black), QStringLiteral("color")),
                           plain.align()));
    }
    standardGIAssigns();
    myPressRect = QGraphicsTextItem::boundingRect();
    setFlag(ItemIsFocusable, true);
    setAcceptDrops(!myBackground);
}

KpGITextBox::KpGITextBox(const KpGITextBox& source, KpGIBase& parent)
    : KpGIFrame(source, parent), QGraphicsTextItem(parent.toGI())
{
    setUpDocument();
    myBackgroundColor = source.myBackgroundColor;
    myUsesBackgroundColor = source.myUsesBackgroundColor;
    // Like simple texts, a copy shows the placeholder.
    setHtml(defaultHtml());
    // Already in the item's points, so the conversion of the element constructor does not apply
    // here.
    setTextWidth(source.textWidth());
    standardGIAssigns(source, parent);
    myPressRect = QGraphicsTextItem::boundingRect();
}

// Builds the box that takes the place of a simple text, with the same parent, pages, font, colour
// and alignment. The content has to be laid out before the position is settled, since the shift at
// the end needs the box's final size.
KpGITextBox::KpGITextBox(const KpGIText& text)
    : KpGIFrame(text.element()), QGraphicsTextItem(text.parentItem())
{
    setUpDocument();
    setPageIDs(text.pageIDs());
    QString body = text.text();
    if (body.isEmpty() || body == KpGIText::defaultText())
        body = defaultText();
    setHtml(createHtml(body, text.font(), text.brush().color(), text.alignment()));
    // No width is set yet, so the document reports the width of its unbroken lines. The extra
    // point keeps rounding from wrapping the last word.
    setTextWidth(document()->size().width() + 1.0);
    // matrixGI() of the text comes without its font factor; setMatrixGI() adds the scale this box
    // needs.
    setMatrixGI(text.matrixGI(), false);
    // A translation inside the text's transform does not show in its pos(), so it is added to
    // reach the same origin.
    const QTransform own = text.transform();
    setPos(text.pos() + QPointF(own.dx(), own.dy()));
    // The aligned edge or centre stays where it was.
    const QPointF a = text.alignPoint();
    // The alignment point acts as a fraction of the size, 0 for the left or top edge and 1 for the
    // right or bottom one. Example: a text 200 points wide becomes a box of 240; centred (0.5) the
    // shift is (200 - 240) * 0.5 = -20 points, converted to units, and the centre stays. With 0
    // nothing moves.
    const QRectF from = text.selectionRect();
    const QRectF to = QGraphicsTextItem::boundingRect();
    const QPointF shift((from.width() - to.width()) / pointsPerUnit() * a.x(),
                        (from.height() - to.height()) / pointsPerUnit() * a.y());
    setPos(pos() + shift);
    myPressRect = QGraphicsTextItem::boundingRect();
    setFlag(ItemIsFocusable, true);
    setFlag(ItemIsMovable, true);
    setFlag(ItemIsSelectable, true);
    setAcceptHoverEvents(true);
    setAcceptDrops(!myBackground);
}

KpGITextBox::~KpGITextBox()
{
    prepareDelete();
}

// Exchanges the item's document, so it has to run before HTML or a width is set; each constructor
// calls it first.
void KpGITextBox::setUpDocument()
{
    setDocument(new KpSealedTextDocument(this));
    QTextOption option = document()->defaultTextOption();
    // The fonts in the document are enlarged, so the tab stops grow by the same factor; otherwise
    // a tab would shrink to a fraction of its width beside the text.
    option.setTabStopDistance(option.tabStopDistance() * KpFontTools::convertPointsPerPoints());
    document()->setDefaultTextOption(option);
}

// Answers null for an element that is no text box, so a caller can go on to another type. The new
// item is a child of the page group, which owns it as its parent item.
KpGITextBox* KpGITextBox::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    if (element.tagName() != QLatin1String("frame"))
        return nullptr;
    // A frame without the text box role is still taken when its first child element is
    // "plaintext".
    if (element.attribute(QStringLiteral("role")) != QLatin1String("textbox") &&
        element.firstChildElement().tagName() != QLatin1String("plaintext"))
        return nullptr;
    return new KpGITextBox(element, pageGroup);
}

KpGIBase* KpGITextBox::tryCopy(KpGIBase& parent) const
{
    return new KpGITextBox(*this, parent);
}

// ---- HTML --------------------------------------------------------------------------------------

QString KpGITextBox::createHtml(const QString& text, const QFont& font, const QColor& color,
                                Qt::Alignment alignment)
{
    // Keeps the horizontal flags and drops the vertical ones, which would spoil the comparisons.
    // Example: AlignCenter is 0x84, and 0x84 & 0x1f gives 0x04, AlignHCenter. A value that matches
    // none of the cases falls back to left.
    const int h = int(alignment) & 0x1f;
    const QString align = h == Qt::AlignHCenter ? QStringLiteral("center")
                          : h == Qt::AlignRight  ? QStringLiteral("right")
                          : h == Qt::AlignJustify ? QStringLiteral("justify")
                                                  : QStringLiteral("left");
    // Escaping comes before the line breaks are inserted; the other way round the break tags would
    // be escaped too and show up as text.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return QStringLiteral(
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
               "p, li { white-space: pre-wrap; }\n"
               "</style></head><body style=\" font-family:'Lucida Grande'; font-size:13pt; "
               "font-weight:400; font-style:normal;\"><p align=\"") +
           align +
           QStringLiteral("\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
                          "margin-right:0px; -qt-block-indent:0; text-indent:0px; "
                          "font-family:'") +
           font.family() + QStringLiteral("'; font-size:") +
           QString::number(font.pointSizeF(), 'g', 6) + QStringLiteral("pt; font-weight:") +
           (font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal")) +
           QStringLiteral("; font-style:") +
           (font.style() != QFont::StyleNormal ? QStringLiteral("italic")
                                               : QStringLiteral("normal")) +
           QStringLiteral("; color:#") +
           QString::number(color.rgb() & 0xffffff, 16).rightJustified(6, QLatin1Char('0')) +
           QStringLiteral(";\">") + body + QStringLiteral("</p></body></html>");
}

// Rewrites the first point size in each style attribute, enlarging it or, with inverse, reducing
// it by the same factor. With a factor of 10, "font-size:12pt" becomes "font-size:120pt" and
// inverse leads back. Sizes are written with six significant digits.
QString KpGITextBox::convertHtml(const QString& html, bool inverse)
{
    // Works on the style attributes as they stand (no XML parse), so entities and markup that
    // are no XML survive; both quote forms are read.
    static const QRegularExpression style(
        QStringLiteral("style\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    static const QString key = QStringLiteral("font-size:");
    const double factor = inverse ? 1.0 / KpFontTools::convertPointsPerPoints()
                                  : KpFontTools::convertPointsPerPoints();
    // The result is put together from pieces instead of changing the input, so the match positions
    // stay valid when a size gets longer.
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = style.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The group of the quote form that did not match has the start -1.
        const int group = m.capturedStart(1) >= 0 ? 1 : 2;
        QString value = m.captured(group);
        const int at = value.indexOf(key);
        if (at >= 0) {
            const int start = at + key.size();
            // The next "pt" may belong to a later property. In "font-size:12px; margin:3pt" the
            // part in between is "12px; margin:3", which is no number, so the value stays as it
            // is.
            const int end = value.indexOf(QStringLiteral("pt"), start);
            if (end > start) {
                bool ok = false;
                const double size = value.mid(start, end - start).trimmed().toDouble(&ok);
                if (ok)
                    value.replace(start, end - start, QString::number(size * factor, 'g', 6));
            }
        }
        // Copies everything since the previous value, then the value itself. The closing quote is
        // not part of the group and comes along with the next piece.
        result += html.mid(last, m.capturedStart(group) - last) + value;
        last = m.capturedEnd(group);
    }
    result += html.mid(last);
    return result;
}

// Takes the pictures out of what the document gets to see. setHtml() stores the HTML unfiltered,
// so they are still there when the layout is written.
QString KpGITextBox::withoutPictures(const QString& html)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString result = html;
    result.remove(img);
    return result;
}

// The way text enters the box. The scaling has to follow the parsing, as it works on the sizes the
// document found, and it must run once per parse: a second run would multiply the enlarged sizes
// again. The tool tip is renewed because it depends on whether the placeholder is shown.
void KpGITextBox::setHtml(const QString& html)
{
    myHtml = html;
    QGraphicsTextItem::setHtml(withoutPictures(html));
    scaleFontSizes(document(), KpFontTools::convertPointsPerPoints());
    updateToolTip();
}

QString KpGITextBox::defaultText()
{
    return KpGIText::defaultText();
}

double KpGITextBox::pointsPerUnit()
{
    return KpFontTools::convertPointsPerUnit();
}

// Prefers the font of the product's last text settings. A box without a scene, a product or such
// settings gets the default of the simple texts.
QFont KpGITextBox::defaultFont() const
{
    KpComplexProduct* document = kpgscene() ? product() : nullptr;
    if (document && document->lastTextSettings())
        return document->lastTextSettings()->font(KpGIText::defaultFont());
    return KpGIText::defaultFont();
}

QString KpGITextBox::defaultHtml() const
{
    static const QString html =
        createHtml(defaultText(), defaultFont(), QColor(Qt::black), Qt::AlignLeft);
    return html;
}

// Compares the document's text and not its HTML, so a placeholder that merely got another font or
// colour still counts as untouched, and so does the same wording typed by the user.
bool KpGITextBox::showsDefaultText() const
{
    return KpPLUGIN::typedText(*document()) == defaultText();
}

void KpGITextBox::clearContent()
{
    setHtml(defaultHtml());
    const QFontMetricsF metrics(KpFontTools::convertFont(defaultFont(), false));
    // The spare tenth leaves room for the document's margins: a placeholder measuring 300 points
    // gets a width of 330.
    setTextWidth(1.1 * metrics.boundingRect(defaultText()).width());
}

bool KpGITextBox::hasContent() const
{
    return !myHtml.isEmpty() && !showsDefaultText();
}

// ---- matrix --------------------------------------------------------------------------------------

QTransform KpGITextBox::matrixGI() const
{
    // The left factor is applied first in Qt. This one cancels the scale that setMatrixGI() puts
    // in front, so callers see the matrix they set.
    static const double f = pointsPerUnit();
    return QTransform::fromScale(f, f) * KpGIBase::matrixGI();
}

void KpGITextBox::setMatrixGI(const QTransform& matrix, bool combine)
{
    static const double f = 1.0 / pointsPerUnit();
    // An item point is first reduced to document units, then the caller's matrix applies. With 20
    // points per unit, an identity matrix becomes a scale of 0.05 and a width of 200 points covers
    // 10 units.
    QTransform m = QTransform::fromScale(f, f) * matrix;
    // matrixGI() begins with the inverse of the scale in m, so the reduction is not applied twice;
    // the given matrix acts before the present one. As the product is complete, the base receives
    // it as an absolute matrix.
    if (combine)
        m = m * matrixGI();
    KpGIBase::setMatrixGI(m, false);
}

// ---- checks ----------------------------------------------------------------------------------------

QStringList KpGITextBox::checkQuality() const
{
    if (!isInsideSaveArea())
        return QStringList(tr2("Text frame extends beyond the printable area.",
                               "@Textbox liegt zum Teil außerhalb des Druckbereichs."));
    return QStringList();
}

QStringList KpGITextBox::checkCompletness() const
{
    if (showsDefaultText())
        return QStringList(tr2("Example text not changed", "@Standardtext nicht verändert"));
    return QStringList();
}

QString KpGITextBox::toolTipText() const
{
    if (showsDefaultText())
        return tr2("Empty text frame: Double click to edit",
                   "@Leere Textbox: Doppelclick zum Editieren");
    return tr2("Text box: Doubleclick to edit", "@Textbox: Doppelclick zum Editieren");
}

QString KpGITextBox::itemDescription() const
{
    return tr2("Text frame", "@Textbox");
}

bool KpGITextBox::modifyRestrictionsToStandard(int restrictions)
{
    // The frame's restrictions come first, so the permission to edit set below has the last word.
    // Other values than templateRestrictions get the frame's treatment and a log message.
    KpGIFrame::modifyRestrictionsToStandard(restrictions);
    if (restrictions == templateRestrictions)
        setAllowEdit(true);
    else
        qDebug() << "KpGITextBox::modifyRestrictionsToStandard WARNING Not implementet "
                    "restrictions "
                 << restrictions;
    return true;
}

// ---- layout XML --------------------------------------------------------------------------------------

void KpGITextBox::fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page)
{
    // The frame writes its part first; tag name, role and size are then set to those of a text
    // box.
    KpGIFrame::fitVLXmlElement(element, page);
    element.setTagName(QStringLiteral("frame"));
    element.setRole(QStringLiteral("textbox"));
    // Starts from myHtml, whose sizes are in user points. The document's own HTML would carry the
    // enlarged ones, and reading it back would enlarge them again.
    QString html = myHtml;
    // Replaced just when the whole text is the placeholder, so a user's sentence that contains
    // these words is stored as typed.
    if (showsDefaultText())
        html.replace(defaultText(), defaultToken);
    KpVarnLayoutElement(element.appendNewChild(QStringLiteral("textbox"))).setText(html);
    // The height is written as 0, since the layout of the text determines it on reading.
    element.setSize(QSizeF(textWidth() / pointsPerUnit(), 0.0));
    element.setColor(myBackgroundColor, QStringLiteral("color"));
    element.setAttribute(QStringLiteral("usesBackgroundColor"),
                         myUsesBackgroundColor ? QStringLiteral("true")
                                               : QStringLiteral("false"));
}

// ---- painting ------------------------------------------------------------------------------------------

void KpGITextBox::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                        QWidget* widget)
{
    if (!preparePaint(painter, option, widget))
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    KpGScene* scene = kpgscene();
    // An untouched placeholder is only a hint for editing: the preview and the print leave
    // the box out altogether.
    const KpComplexProduct* document = scene ? scene->product() : product();
    const bool hidesHints =
        (scene && scene->myIsPrinting) || (document && document->isInPreviewMode());
    if (showsDefaultText() && hidesHints)
        return;
    if (myUsesBackgroundColor)
        painter->fillRect(selectionRect(), QBrush(myBackgroundColor, Qt::SolidPattern));
    // Qt's text item draws a dashed outline when its state says selected or focused. The cleared
    // copy prevents that, while drawFrame() still gets the real option.
    QStyleOptionGraphicsItem plain(*option);
    plain.state = QStyle::State_None;
    QGraphicsTextItem::paint(painter, &plain, widget);
    // The layer ends after background and text and before the frame is drawn.
    if (needsFinishLayer(painter))
        finishLayer(painter, KpLayerOptimizeData(QStringLiteral("font_text")));
    drawFrame(painter, option, widget);
}

QPainterPath KpGITextBox::shape() const
{
    QPainterPath path = QGraphicsTextItem::shape();
    // Adds the corner areas, so the mouse also reaches them where they stick out of the text's
    // rectangle.
    return path.united(cornerRectPath());
}

// ---- editing -------------------------------------------------------------------------------------------

bool KpGITextBox::editInDialogAndAddSimpleCommand()
{
    qDebug() << "KpGITextBox::editInDialogAndAddSimpleCommand Version="
             << myElement.documentVersion();
    KpTextBoxEditor editor(*this);
    if (KpDialogs::exec(&editor) != QDialog::Accepted)
        return false;
    // A text that grows out of the printable area (a larger font, more lines) asks the same
    // question as a move; refused, the box keeps its text and nothing is pushed. A change that
    // leaves the box's reach as it was (a colour, the alignment) asks nothing, also for a box
    // placed over the edge before.
    KpGScene* scene = kpgscene();
    // With unchanged HTML, as after a new background colour, the box keeps its extent and the
    // question is skipped.
    if (scene && editor.toHtml() != toHtml()) {
        const QString present = toHtml();
        // Taken before the new text goes in: it is the state the scene compares with.
        const QPainterPath outside = partOutsideSaveArea();
        // The new text is put in for the duration of the check, which looks at this item.
        // Afterwards the present text returns whatever the answer, so the command pushed below
        // starts from the old state; push() itself carries out the change.
        setHtml(editor.toHtml());
        const bool accepted = scene->checkChangedLocation(this, outside);
        setHtml(present);
        if (!accepted)
            return false;
    }
    KpComplexProduct* document = product();
    if (document)
        document->undoStack()->push(new KpComChangeTextBox(
            this, editor.toHtml(), editor.backgroundColor(), editor.usesBackgroundColor()));
    else
        qWarning("KpGITextBox::editInDialogAndAddSimpleCommand --- WARNING: the text box "
                 "belongs to no product, the change is not kept.");
    return true;
}

// ---- gestures ------------------------------------------------------------------------------------------

void KpGITextBox::save()
{
    // Records the width restore() goes back to.
    myPressRect.setWidth(textWidth());
    KpGIFrame::save();
}

void KpGITextBox::restore()
{
    // Dragging a corner changes just position and width, so putting both back is enough; the
    // height follows from the text.
    if (myCornerStates.contains(mySelectState)) {
        setPos(myOldPosition);
        setTextWidth(myPressRect.width());
        return;
    }
    KpGIFrame::restore();
}

void KpGITextBox::resizeEvent(QGraphicsSceneMouseEvent* event)
{
    if (textWidth() == 0)
        return;
    // Tells which corner is dragged, as fractions: x is 0 at the left and 1 at the right, y is 0
    // at the top and 1 at the bottom.
    const QPointF p = selectState2Point(mySelectState);
    const QRectF r0 = myPressRect;
    // Press position minus pointer, in item coordinates. Right corner pulled 30 points to the
    // right from a width of 200: d.x() is -30, its factor -1, the new width 230. A left corner
    // pulled 30 to the left gives 230 as well. The width does not go below 10.
    const QPointF d = mapFromScene(myPressPosition) - event->pos();
    setTextWidth(qMax(10.0, r0.width() + (1 - 2 * p.x()) * d.x()));
    const QRectF r1 = selectionRect();
    // Holds the opposite corner in place. In the left-hand example the right edge would move out
    // by 30, so the box shifts by -30; for a right corner the shift is 0. In y it makes up for the
    // height that changes as lines wrap anew.
    const QPointF shift(-(1 - p.x()) * (r1.right() - r0.right()),
                        -(1 - p.y()) * (r1.bottom() - r0.bottom()));
    // Each move starts again from the press position, so rounding does not add up over a drag. The
    // difference of two mapped points keeps the turn and scale of the shift and drops the item's
    // position.
    setPos(myOldPosition);
    setPos(mapToParent(shift) - mapToParent(QPointF(0, 0)) + myOldPosition);
    applyResizeMagnets(r0, p);
}

void KpGITextBox::applyResizeMagnets(const QRectF& r0, const QPointF& p)
{
    KpGScene* scene = kpgscene();
    if (!scene)
        return;
    // Snapping along an edge only makes sense while the edges run along the scene's axes.
    const QTransform m = transform();
    // Turned matrices may hold tiny remainders instead of exact zeros. A half turn also counts as
    // axis-parallel.
    const auto zero = [](double v) { return std::abs(v) < 1e-9; };
    const bool axisParallel = zero(m.m12()) && zero(m.m21());
    const bool quarterTurned = zero(m.m11()) && zero(m.m22());
    if (!axisParallel && !quarterTurned)
        return;
    const QList<QRectF> candidates = scene->magnetRects(this).values(KpGScene::ItemMagnet);
    const QRectF own = magnetRect();
    const double range = magnetRange();
    const QRectF s = selectionRect();
    const QPointF position = pos();

    // The dragged corner in the scene; a is the opposite one, b and c complete the rectangle.
    // Comparing scene positions finds the side being dragged for turned boxes too: after a half
    // turn the box's right corner lies at the left in the scene and snaps with the left edges.
    const QPointF h = mapToScene(QPointF(r0.x() + p.x() * r0.width(),
                                         r0.y() + p.y() * r0.height()));
    const QPointF a = mapToScene(QPointF(r0.x() + (1 - p.x()) * r0.width(),
                                         r0.y() + (1 - p.y()) * r0.height()));
    const QPointF b(a.x(), h.y());
    const QPointF c(h.x(), a.y());
    // The first candidate whose edge lies within range of the own one.
    const auto snap = [&](double (QRectF::*edge)() const, double& delta, QRectF& match) {
        for (const QRectF& r : candidates) {
            // Distance the own edge has to travel: own left edge at 100, candidate at 103, range 5
            // gives 3, a match. A distance equal to the range does not snap.
            const double d = (r.*edge)() - (own.*edge)();
            if (-range < d && d < range) {
                delta = d;
                match = r;
                return true;
            }
        }
        return false;
    };

    double dx = 0.0;
    double dy = 0.0;
    bool foundX = false;
    bool foundY = false;
    QRectF match;
    // Snapping adjusts the width alone, as the height belongs to the text. After a quarter turn
    // the width runs along the scene's y axis, so top and bottom edges are compared; otherwise
    // left and right.
    if (quarterTurned) {
        if (h.y() <= b.y() && h.y() <= c.y() && snap(&QRectF::top, dy, match)) {
            foundY = true;
            scene->setYMatchingLine(match.top(), match, own);
        }
        if (h.y() >= b.y() && h.y() >= c.y() && snap(&QRectF::bottom, dy, match)) {
            foundY = true;
            scene->setYMatchingLine(match.bottom(), match, own);
        }
    }
    if (axisParallel) {
        if (h.x() <= b.x() && h.x() <= c.x() && snap(&QRectF::left, dx, match)) {
            foundX = true;
            scene->setXMatchingLine(match.left(), match, own);
        }
        if (h.x() >= b.x() && h.x() >= c.x() && snap(&QRectF::right, dx, match)) {
            foundX = true;
            scene->setXMatchingLine(match.right(), match, own);
        }
    }

    // The scene offset expressed in item coordinates; after a quarter turn a dy arrives here as an
    // x.
    const QPointF e = mapFromScene(QPointF(dx, dy)) - mapFromScene(QPointF(0, 0));
    const double k = (1 - 2 * p.x()) * e.x();
    // Example with a width of 230 and an edge 3 points further out: at a right corner e.x() is 3,
    // k is -3, the width becomes 233 and the shift 0. At a left corner e.x() is -3, k again -3,
    // and the shift of -3 keeps the right edge in place.
    setTextWidth(s.width() - k);
    const QPointF shift((1 - p.x()) * k, (1 - p.y()) * (1 - 2 * p.y()) * e.y());
    setPos(position + mapToParent(shift) - mapToParent(QPointF(0, 0)));
    // A snap that would make the box narrower than 10 is dropped: width and position return to
    // those before snapping, and no guide line remains.
    if (textWidth() < 10.0) {
        setTextWidth(s.width());
        setPos(position);
        scene->setXMatchingLine(QLineF());
        scene->setYMatchingLine(QLineF());
        return;
    }
    // Removes a line that an earlier move of the same drag may have left.
    if (!foundX)
        scene->setXMatchingLine(QLineF());
    if (!foundY)
        scene->setYMatchingLine(QLineF());
}

void KpGITextBox::appendCommandMouseRelease(QGraphicsSceneMouseEvent* event)
{
    if (!myCornerStates.contains(mySelectState)) {
        KpGIFrame::appendCommandMouseRelease(event);
        return;
    }
    if (KpGScene* scene = kpgscene())
        scene->setMoveMode(false);
    // A click on a corner without a change of size leaves no undo step.
    if (selectionRect() != myPressRect)
        appendCommandResized(true);
}

bool KpGITextBox::appendCommandResized(bool checkLocation)
{
    KpGScene* scene = kpgscene();
    // A refused location puts the box back to its state at the press, and nothing is pushed.
    if (checkLocation && scene && !scene->checkLocation(this, QString())) {
        restore();
        return false;
    }
    if (KpComplexProduct* document = product())
        document->undoStack()->push(
            new KpComChangeTextBox(myOldPosition, myPressRect.width(), this));
    return true;
}

void KpGITextBox::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Runs first, while the select state and the press rectangle still describe the gesture that
    // is ending.
    appendCommandMouseRelease(event);
    QGraphicsTextItem::mouseReleaseEvent(event);
    KpGIBase::mouseReleaseEvent(event);
}

void KpGITextBox::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Recorded before the gesture can change the width: resizeEvent(), restore() and the undo
    // command all measure from it.
    myPressRect = selectionRect();
    setStateMousePress(event);
    QGraphicsTextItem::mousePressEvent(event);
}

void KpGITextBox::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The text item's handler is left out; it would let Qt drag the movable item in addition to
    // the gesture handled here.
    useStateMouseMove(event);
}

void KpGITextBox::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
}

void KpGITextBox::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
}

void KpGITextBox::keyPressEvent(QKeyEvent* event)
{
    // Keys move the box instead of typing into it; the text is changed in the dialog.
    startMovementKeyboard(event);
}

void KpGITextBox::keyReleaseEvent(QKeyEvent* event)
{
    endMovementKeyboard(event);
}

void KpGITextBox::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->accept();
    reactOnDragEnter(event);
}

void KpGITextBox::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Accepts the drag at each position, in place of the text item's own handling, which would
    // look for a spot in the text.
    event->accept();
}

void KpGITextBox::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    reactOnDragLeave(event);
}

void KpGITextBox::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    KpGSceneDragDropEvent drop(event);
    tryPushNewFrame(&drop);
}

} // namespace fun_040904
