/*
 * Shows a template with a picture, a calendar and a free text in its areas, lets the user move and
 * zoom the picture, and composes the result at the template's full size. Two scales run through
 * the code: the template's areas, picOffset and picSize count template pixels, while pictureRect,
 * calendarRect, freeTextRect and the cached pixmaps count shown pixels, with stretchFactor between
 * them. The prepare methods refresh the caches, paintEvent puts them together, and
 * createFinalProduct composes again from the full images. Edits clear the saved flag and enable
 * the window's save entry.
 */
#include "KpPhotoFunDisplay.h"

#include "KpApplicationConfig.h"
#include "KpAveragedPixmap.h"
#include "KpClock.h"
#include "KpImageManipulator.h"
#include "KpMainWindow.h"
#include "KpPhotoFunController.h"
#include "KpPhotoFunFactory.h"
#include "KpTR.h"

#include <QtCore/QDate>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

#include <cmath>
#include <memory>

namespace {

// Shows the wait cursor for the life of the object. Qt stacks override cursors, so nested objects
// and early returns stay balanced.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QFont configuredFont(const QString& kind)
{
    QFont f;
    if (KpApplicationConfig* config = KpApplicationConfig::instance()) {
        const QString family = config->textFont(QStringLiteral("font"), kind);
        if (!family.isEmpty())
            f.setFamily(family);
        const int size = config->textFont(QStringLiteral("size"), kind).toInt();
        if (size > 0)
            f.setPointSize(size);
    }
    return f;
}

// Cuts fractions off: (10, 20, 101, 51) at 0.5 becomes (5, 10, 50, 25).
QRect scaled(const QRect& r, double s)
{
    return QRect(int(r.x() * s), int(r.y() * s), int(r.width() * s), int(r.height() * s));
}

// Takes ownership of value and frees what the field held, so value must not be the same pointer.
void replace(QRect*& field, QRect* value)
{
    delete field;
    field = value;
}

// The point from which a text is drawn so that its bounding box is centred in the area.
void drawCentredText(QPainter& p, const QRect& area, const QString& text)
{
    // The box is measured from the start of the baseline, so its top is usually negative: a box at
    // (0, -10), 40 by 12, has its centre at (19, -4), and for an area centred at (100, 50) the
    // text starts at (81, 54).
    const QRect box = p.fontMetrics().boundingRect(text);
    p.drawText(area.center() - box.center(), text);
}

// The full picture as the album and the editor show it: upright (the composed product
// carries no EXIF block that could turn it later) and with transparent parts on white, as
// the store hands it out.
QImage* uprightPicture(const KpImagePtr& picture)
{
    return picture->loadUpright();
}

} // namespace

KpPhotoFunDisplay::KpPhotoFunDisplay(QWidget* parent, const QString& name, bool inDialog)
    : QWidget(parent), inDialog(inDialog)
{
    setObjectName(name);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    font = configuredFont(QStringLiteral("freetext"));
    calFont = configuredFont(QStringLiteral("calendar"));
    if (KpApplicationConfig* config = KpApplicationConfig::instance()) {
        weekdayColour = config->colorWeekday();
        saturdayColour = config->colorSaturday();
        sundayColour = config->colorSunday();
    }
    const QDate today = KpClock::now().date();
    myMonth = today.month();
    myYear = today.year();
    // Only a display outside the dialog saves unsaved work when the application quits.
    if (!inDialog)
        connect(qApp, &QCoreApplication::aboutToQuit, this, &KpPhotoFunDisplay::saveIfNeeded);
}

KpPhotoFunDisplay::~KpPhotoFunDisplay()
{
    delete templImage;
    delete templPixmap;
    delete pictureRect;
    delete calendarRect;
    delete freeTextRect;
    delete fullPicture;
    delete displayPicture;
    delete freeTextPixmap;
    delete calendarPixmap;
    delete finalProduct;
    delete backBuffer;
}

double KpPhotoFunDisplay::stretchFactor() const
{
    // The smaller ratio lets the whole template fit: a 1600 by 1000 template in an 800 by 600
    // widget gives min(0.5, 0.6) = 0.5. Without a usable template the factor is 1.0, as callers
    // multiply and divide by it.
    if (!templImage || templImage->width() == 0 || templImage->height() == 0)
        return 1.0;
    return qMin(double(width()) / templImage->width(), double(height()) / templImage->height());
}

// ---- template and picture ------------------------------------------------------------------

void KpPhotoFunDisplay::changeTemplate(QListWidgetItem* item)
{
    auto* shown = dynamic_cast<KpPhotoFunIconViewItem*>(item);
    if (!shown || !shown->sharedTemplate())
        return;
    myTemplate = shown->sharedTemplate();
    delete templImage;
    // prepareTemplate loads an image when there is none, so the null is what makes it read the new
    // template.
    templImage = nullptr;
    // Nothing of the template before stays on screen, also when this one cannot be read.
    dropTemplatePixmaps();
    // The large picture decides an orientation the package left open.
    prepareTemplate();
    // prepareTemplate returns before it sets the orientation when the image cannot be read, so it
    // is taken here as well.
    myOrientation = myTemplate->getOrientation();
    emit newOrientation(KpPhotoFunTemplate::orientation(myOrientation));
    const int maxSize = myTemplate->maxFontSize();
    if (maxSize > 0 && calFont.pointSize() > maxSize)
        calFont.setPointSize(maxSize);
    // The prepare calls need the rectangles that prepareTemplate has just set. With true the
    // picture is fitted anew, because the area may differ from the last template's.
    preparePicture(true);
    prepareFreeText();
    prepareCalendarium();
    update();
}

void KpPhotoFunDisplay::dropTemplatePixmaps()
{
    // A null pixmap makes paintEvent stop early, and null rectangles make the prepare methods and
    // the mouse tests pass over their areas.
    delete templPixmap;
    templPixmap = nullptr;
    replace(pictureRect, nullptr);
    replace(freeTextRect, nullptr);
    replace(calendarRect, nullptr);
    delete freeTextPixmap;
    freeTextPixmap = nullptr;
    delete calendarPixmap;
    calendarPixmap = nullptr;
}

void KpPhotoFunDisplay::prepareTemplate()
{
    if (!myTemplate)
        return;
    if (!templImage) {
        templImage = myTemplate->loadLargeImage();
        if (!templImage)
            return;
    }
    myOrientation = myTemplate->getOrientation();
    scaleTemplate();
}

namespace {
// The picture at size (its aspect kept): a smaller copy is the average of the pixels each
// shown pixel covers, as every picture shown smaller is, and a larger one is enlarged as the
// picture view enlarges (a fine pattern a little enlarged is its mean, not bands).
QImage shownAt(const QImage& picture, const QSize& size)
{
    // The minimum of 1 by 1 matters for narrow pictures: 1000 by 2 fitted into 100 by 100 would
    // otherwise be 100 by 0.
    const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return KpPLUGIN::KpAveragedPixmap::shownImage(picture, fitted);
}
} // namespace

void KpPhotoFunDisplay::scaleTemplate()
{
    if (!templImage || !myTemplate)
        return;
    WaitCursor wait;
    delete templPixmap;
    templPixmap = new QPixmap(QPixmap::fromImage(shownAt(*templImage, size())));
    // Centres the template; the side that limits the scale gets about 0. A pixmap 700 wide in a
    // widget 800 wide starts at 50.
    offsetX = (width() - templPixmap->width()) / 2;
    offsetY = (height() - templPixmap->height()) / 2;
    const double s = stretchFactor();
    // Takes over the rectangle the template returns and hands back a scaled one; an area the
    // template lacks stays null. The results count from the template's corner, so the offsets are
    // added when drawing and taken off when testing the mouse.
    auto area = [&](QRect* a) -> QRect* {
        if (!a)
            return nullptr;
        QRect* r = new QRect(scaled(*a, s));
        delete a;
        return r;
    };
    replace(pictureRect, area(myTemplate->pictureArea(myOrientation)));
    replace(freeTextRect, area(myTemplate->freeTextArea(myOrientation)));
    replace(calendarRect, area(myTemplate->calendarArea(myOrientation)));
}

void KpPhotoFunDisplay::preparePicture(bool reload)
{
    if (!myTemplate || !pictureRect || !picture)
        return;
    WaitCursor wait;
    std::unique_ptr<QRect> a(myTemplate->pictureArea(myOrientation));
    if (!a)
        return;
    bool loaded = false;
    if (reload || !fullPicture) {
        delete fullPicture;
        fullPicture = uprightPicture(picture);
        if (!fullPicture || fullPicture->isNull() || fullPicture->width() == 0 || fullPicture->height() == 0) {
            // The picture area asks for a picture again ("Bild?") instead of showing the last one.
            dropPicture();
            return;
        }
        // Fits the whole picture: 2000 by 1000 in an area of 400 by 300 gives min(0.2, 0.3) = 0.2,
        // so zoom() makes picSize 400 by 200, and the offset below adds 0 across and 50 down.
        zoomValue = qMin(double(a->width()) / fullPicture->width(), double(a->height()) / fullPicture->height());
        loaded = true;
    }
    zoom();
    if (loaded)
        picOffset = QPoint(a->left() + (a->width() - picSize.width()) / 2,
                           a->top() + (a->height() - picSize.height()) / 2);
}

void KpPhotoFunDisplay::dropPicture()
{
    delete fullPicture;
    fullPicture = nullptr;
    delete displayPicture;
    displayPicture = nullptr;
}

void KpPhotoFunDisplay::zoom()
{
    if (!fullPicture)
        return;
    // picSize is the size in the final product, shown the size on screen: 400 by 200 at a stretch
    // of 0.5 is shown as 200 by 100. Scaling starts from fullPicture, so repeated zooming does not
    // add up losses.
    picSize = QSize(qRound(fullPicture->width() * zoomValue), qRound(fullPicture->height() * zoomValue));
    const double s = stretchFactor();
    const QSize shown(qMax(1, qRound(picSize.width() * s)), qMax(1, qRound(picSize.height() * s)));
    delete displayPicture;
    displayPicture = new QImage(shownAt(*fullPicture, shown));
}

void KpPhotoFunDisplay::changePicture(KpImagePtr& newPicture)
{
    picture = newPicture;
    // For a null picture preparePicture returns at once and would leave the old one standing, so
    // it is dropped first. A picture set before there is a template gets loaded by changeTemplate.
    if (!picture)
        dropPicture();
    preparePicture(true);
    if (isVisible())
        repaintPictureArea();
}

void KpPhotoFunDisplay::repaintPictureArea()
{
    if (pictureRect)
        update(pictureRect->translated(offsetX, offsetY));
    else
        update();
}

void KpPhotoFunDisplay::changeFreeText(QString newText, QFont* newFont)
{
    // Just stored: the pixmap is rebuilt by prepareFreeText, which showTextDialog calls
    // afterwards. A null font keeps the present one.
    text = newText;
    if (newFont)
        font = *newFont;
}

void KpPhotoFunDisplay::changeCalendar(int newMonth, int newYear)
{
    myMonth = newMonth;
    myYear = newYear;
    prepareCalendarium();
}

// ---- moving and zooming --------------------------------------------------------------------

void KpPhotoFunDisplay::pictureChanged()
{
    repaintPictureArea();
    markUnsaved();
}

void KpPhotoFunDisplay::markUnsaved()
{
    saved = false;
    setSaveEntry(true);
}

void KpPhotoFunDisplay::setSaveEntry(bool enabled)
{
    if (mainApplicationWindow)
        mainApplicationWindow->setSaveImageEnabled(enabled);
}

void KpPhotoFunDisplay::moveLeft()
{
    // Steps are 5 template pixels, so at a stretch of 0.5 the picture moves about 2.5 pixels on
    // screen, but the full 5 in the product.
    picOffset.rx() -= 5;
    pictureChanged();
}

void KpPhotoFunDisplay::moveRight()
{
    picOffset.rx() += 5;
    pictureChanged();
}

void KpPhotoFunDisplay::moveUp()
{
    picOffset.ry() -= 5;
    pictureChanged();
}

void KpPhotoFunDisplay::moveDown()
{
    picOffset.ry() += 5;
    pictureChanged();
}

void KpPhotoFunDisplay::zoomIn()
{
    // One step out undoes one step in, rounding aside. picOffset stays, so the picture grows and
    // shrinks from its upper left corner.
    zoomValue *= 1.1;
    zoom();
    pictureChanged();
}

void KpPhotoFunDisplay::zoomOut()
{
    zoomValue /= 1.1;
    zoom();
    pictureChanged();
}

void KpPhotoFunDisplay::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint() - QPoint(offsetX, offsetY);
    if (pictureRect && pictureRect->contains(p)) {
        dragging = true;
        lastPoint = e->position().toPoint();
        // Pushed once for a drag and popped in mouseReleaseEvent; without the pair the cursor
        // would stay changed for the whole application.
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    }
}

void KpPhotoFunDisplay::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging)
        return;
    const QPoint now = e->position().toPoint();
    const double s = stretchFactor();
    const QPoint delta = now - lastPoint;
    // Mouse distances are in shown pixels: 10 at a stretch of 0.5 are 20 template pixels.
    picOffset += QPoint(qRound(delta.x() / s), qRound(delta.y() / s));
    lastPoint = now;
    pictureChanged();
}

void KpPhotoFunDisplay::mouseReleaseEvent(QMouseEvent* e)
{
    // A drag ends here wherever the button is released and does not count as a click. Where the
    // other two areas overlap, the calendar comes before the text.
    if (dragging) {
        dragging = false;
        QApplication::restoreOverrideCursor();
        pictureChanged();
        return;
    }
    const QPoint p = e->position().toPoint() - QPoint(offsetX, offsetY);
    if (calendarRect && calendarRect->contains(p))
        showCalendarDialog();
    else if (freeTextRect && freeTextRect->contains(p))
        showTextDialog();
}

// ---- text and calendar ---------------------------------------------------------------------

void KpPhotoFunDisplay::showTextDialog()
{
    const int maxSize = myTemplate ? myTemplate->maxFontSize() : -1;
    KpPhotoFunFactory::instance()->createFreeTextDialog(this, text, font, colour, alignment, maxSize);
    // Comes after the dialog call, since renderFreeText reads text, font, colour and alignment.
    // The work is marked unsaved even when the user changed nothing.
    prepareFreeText();
    update();
    markUnsaved();
}

void KpPhotoFunDisplay::showCalendarDialog()
{
    const int maxSize = myTemplate ? myTemplate->maxFontSize() : -1;
    KpPhotoFunFactory::instance()->createCalendarDialog(this, myMonth, myYear, calFont, maxSize);
    prepareCalendarium();
    update();
    markUnsaved();
}

QString KpPhotoFunDisplay::freeTextHtml(const QString& text, const QString& alignment)
{
    // Escaping goes first, or the added line breaks would be escaped too and shown as text.
    // alignment goes in as it is, so it must be a valid align value.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return QStringLiteral("<qt><div align=\"") + alignment + QStringLiteral("\">") + body
        + QStringLiteral("<br>") + QStringLiteral("</div></qt>");
}

QString KpPhotoFunDisplay::calendarHtml(int month, int year, const QFont& f, const QString& weekday,
                                        const QString& saturday, const QString& sunday)
{
    static const char* const monthNames[12][2] = {
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "January"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Januar")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "February"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Februar")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "March"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@März")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "April"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@April")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "May"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Mai")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "June"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Juni")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Juli"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Juli")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "August"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@August")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "September"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@September")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "October"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Oktober")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "November"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@November")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "December"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Dezember")},
    };
    // Monday comes first; columns 5 and 6 in cell and the start of the day count rely on this
    // order.
    static const char* const dayNames[7][2] = {
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Mo"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Mo")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Tu"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Di")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "We"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Mi")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Th"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Do")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Fr"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Fr")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Sa"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@Sa")},
        {QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "Su"), QT_TRANSLATE_NOOP("KpPhotoFunDisplay", "@So")},
    };
    auto tr2 = [](const char* english, const char* german) {
        return KpTR::TRANSLATE(QCoreApplication::translate("KpPhotoFunDisplay", english),
                               QCoreApplication::translate("KpPhotoFunDisplay", german));
    };
    const QString face = f.family().toHtmlEscaped();
    // The point size goes in as a style: the rich-text engine reads a font tag's size
    // attribute as an HTML size step, not as points.
    const QString size = QStringLiteral("font-size:") + QString::number(f.pointSize()) + QStringLiteral("pt");
    // Right-aligned numbers in neighbouring cells would touch ("1415"): each cell keeps a
    // margin of a quarter of the point size.
    const int padding = qMax(1, (f.pointSize() + 3) / 4);
    // Column 5 is Saturday and column 6 Sunday; the others take the weekday colour. Date cells
    // pass an empty width, as the headings set it.
    auto cell = [&](int column, const QString& content, const QString& width) {
        const QString& c = column == 5 ? saturday : (column == 6 ? sunday : weekday);
        return QStringLiteral("<td align=right") + width + QStringLiteral("><font face=\"") + face
            + QStringLiteral("\" style=\"") + size + QStringLiteral("\" color=") + c + QStringLiteral(">") + content
            + QStringLiteral("</font></td>");
    };
    // Keeps the index into monthNames valid: 0 becomes 1 and 13 becomes 12.
    const int m = qBound(1, month, 12);
    // The table spans the calendar area with seven columns of one width (set by the
    // headings), the month's title centred over them.
    QString html = QStringLiteral("<qt>") + QStringLiteral("<div align=\"center\">")
        + QStringLiteral("<table width=\"100%\" cellpadding=") + QString::number(padding)
        + QStringLiteral("><tr><td colspan=7 align=center><font face=\"") + face + QStringLiteral("\" style=\"")
        + size + QStringLiteral("\">") + tr2(monthNames[m - 1][0], monthNames[m - 1][1]) + QStringLiteral(" ")
        + QString::number(year) + QStringLiteral("</font></td></tr>");
    html += QStringLiteral("<tr>");
    for (int column = 0; column < 7; ++column)
        html += cell(column, tr2(dayNames[column][0], dayNames[column][1]), QStringLiteral(" width=\"14%\""));
    html += QStringLiteral("</tr>");
    const QDate first(year, m, 1);
    const int days = first.daysInMonth();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so d begins between 1 and -5, and values
    // below 1 are blank cells. For a month starting on a Wednesday d begins at -1: Monday and
    // Tuesday stay blank and 1 falls into the third column.
    int d = 2 - first.dayOfWeek();
    // Six rows cover the longest case, 6 blanks and 31 days = 37 cells, and give every month the
    // same number of rows.
    for (int week = 0; week < 6; ++week) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < 7; ++column, ++d) {
            if (d < 1 || d > days)
                html += QStringLiteral("<td>&nbsp;</td>");
            else
                html += cell(column, QString::number(d), QString());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>") + QStringLiteral("</div>") + QStringLiteral("</qt>");
    return html;
}

void KpPhotoFunDisplay::drawRichText(QPixmap& target, const QString& html, const QFont& f,
                                     bool centreVertically)
{
    // The texts are laid out on the template's own picture, whose resolution is fixed: a
    // point size then takes the same pixels of the template on every screen, and a calendar
    // that fits its area fits it also where the desktop enlarges its fonts.
    QImage canvas = target.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Set before the layout uses the canvas as its paint device, because points are turned into
    // pixels by this resolution.
    canvas.setDotsPerMeterX(templateDotsPerMeter);
    canvas.setDotsPerMeterY(templateDotsPerMeter);
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&canvas);
    document.setDefaultFont(f);
    document.setTextWidth(canvas.width());
    document.setHtml(html);
    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own, such as the free text and the calendar's title, takes
    // colour through the palette; the calendar's day cells bring their own.
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::BrightText})
        palette.setColor(role, colour);
    context.palette = palette;
    context.clip = QRectF(0, 0, canvas.width(), canvas.height());
    {
        QPainter painter(&canvas);
        // A text taller than the canvas gives a negative y and loses the same amount above and
        // below: 360 in 300 starts at -30.
        const double y = centreVertically ? (canvas.height() - document.size().height()) / 2 : 0.0;
        painter.translate(0, y);
        // The painter is shifted by y, so the clip goes back by y to cover the canvas again.
        context.clip.translate(0, -y);
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
    }
    target = QPixmap::fromImage(canvas);
}

QPixmap KpPhotoFunDisplay::renderFreeText()
{
    // Renders at the template's full size, for the product as well as for the screen, so lines
    // break at the same places in both. Without an area the pixmap is null.
    std::unique_ptr<QRect> area(myTemplate ? myTemplate->freeTextArea(myOrientation) : nullptr);
    if (!area || area->isEmpty())
        return QPixmap();
    WaitCursor wait;
    QPixmap pixmap(area->size());
    pixmap.fill(Qt::transparent);
    if (templImage) {
        QPainter p(&pixmap);
        // The template's own background lies under the text: with the area at (100, 50), template
        // pixel (100, 50) lands on (0, 0).
        p.drawImage(-area->topLeft(), *templImage);
    }
    drawRichText(pixmap, freeTextHtml(text, alignment), font, false);
    return pixmap;
}

QPixmap KpPhotoFunDisplay::renderCalendarium()
{
    std::unique_ptr<QRect> area(myTemplate ? myTemplate->calendarArea(myOrientation) : nullptr);
    if (!area || area->isEmpty())
        return QPixmap();
    WaitCursor wait;
    QPixmap pixmap(area->size());
    pixmap.fill(Qt::transparent);
    if (templImage) {
        QPainter p(&pixmap);
        p.drawImage(-area->topLeft(), *templImage);
    }
    drawRichText(pixmap, calendarHtml(myMonth, myYear, calFont, weekdayColour, saturdayColour, sundayColour),
                 calFont, true);
    return pixmap;
}

void KpPhotoFunDisplay::prepareFreeText()
{
    delete freeTextPixmap;
    freeTextPixmap = nullptr;
    // An empty text area shows the hint that invites a click.
    if (text.isEmpty())
        return;
    const QPixmap rendered = renderFreeText();
    if (rendered.isNull() || !freeTextRect || freeTextRect->isEmpty())
        return;
    freeTextPixmap = new QPixmap(QPixmap::fromImage(rendered.toImage().scaled(
        freeTextRect->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void KpPhotoFunDisplay::prepareCalendarium()
{
    delete calendarPixmap;
    calendarPixmap = nullptr;
    const QPixmap rendered = renderCalendarium();
    if (rendered.isNull() || !calendarRect || calendarRect->isEmpty())
        return;
    calendarPixmap = new QPixmap(QPixmap::fromImage(rendered.toImage().scaled(
        calendarRect->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ---- painting and composing ----------------------------------------------------------------

void KpPhotoFunDisplay::resizeEvent(QResizeEvent* e)
{
    // Scaling waits for paintEvent, so several resizes before a repaint cost one pass.
    resized = true;
    QWidget::resizeEvent(e);
}

void KpPhotoFunDisplay::paintEvent(QPaintEvent*)
{
    if (resized) {
        resized = false;
        // The template comes first, as the others use its rectangles and scale. Calling zoom()
        // instead of preparePicture(true) keeps what the user moved and zoomed: picOffset and
        // zoomValue do not depend on the widget's size.
        scaleTemplate();
        zoom();
        prepareCalendarium();
        prepareFreeText();
    }
    if (!templPixmap)
        return;
    if (!backBuffer || backBuffer->size() != templPixmap->size()) {
        delete backBuffer;
        backBuffer = new QPixmap(templPixmap->size());
    }
    {
        QPainter p(backBuffer);
        p.drawPixmap(0, 0, *templPixmap);
        const double s = stretchFactor();
        if (pictureRect) {
            // The clip cuts off what a moved or enlarged picture has outside its area; ReplaceClip
            // drops the previous area's clip instead of intersecting with it.
            p.setClipRect(*pictureRect, Qt::ReplaceClip);
            if (displayPicture)
                p.drawImage(QPoint(qRound(picOffset.x() * s), qRound(picOffset.y() * s)), *displayPicture);
            else
                drawCentredText(p, *pictureRect, QStringLiteral("Bild?"));
        }
        if (calendarRect) {
            p.setClipRect(*calendarRect, Qt::ReplaceClip);
            if (calendarPixmap)
                p.drawPixmap(calendarRect->center() - calendarPixmap->rect().center(), *calendarPixmap);
            else
                drawCentredText(p, *calendarRect, QStringLiteral("Click here!"));
        }
        if (freeTextRect) {
            p.setClipRect(*freeTextRect, Qt::ReplaceClip);
            if (freeTextPixmap)
                p.drawPixmap(freeTextRect->center() - freeTextPixmap->rect().center(), *freeTextPixmap);
            else
                drawCentredText(p, *freeTextRect, QStringLiteral("Click there!"));
        }
    }
    QPainter w(this);
    w.drawPixmap(offsetX, offsetY, *backBuffer);
}

QImage* KpPhotoFunDisplay::createFinalProduct()
{
    // The result belongs to the display and lasts until the next product is made, releasePicture,
    // deleteFinalProduct or the destructor, so a caller who wants to keep it makes a copy. It is
    // null when the picture or the template is lacking.
    if (!fullPicture || !templImage || !myTemplate)
        return nullptr;
    QImage result = templImage->convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&result);
        std::unique_ptr<QRect> a(myTemplate->pictureArea(myOrientation));
        if (a) {
            p.setClipRect(*a, Qt::ReplaceClip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(picOffset, fullPicture->scaled(picSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        std::unique_ptr<QRect> c(myTemplate->calendarArea(myOrientation));
        if (c) {
            p.setClipRect(*c, Qt::ReplaceClip);
            p.drawPixmap(c->topLeft(), renderCalendarium());
        }
        std::unique_ptr<QRect> f(myTemplate->freeTextArea(myOrientation));
        if (f && !text.isEmpty()) {
            p.setClipRect(*f, Qt::ReplaceClip);
            p.drawPixmap(f->topLeft(), renderFreeText());
        }
    }
    delete finalProduct;
    finalProduct = new QImage(result);
    return finalProduct;
}

void KpPhotoFunDisplay::deleteFinalProduct()
{
    delete finalProduct;
    finalProduct = nullptr;
}

void KpPhotoFunDisplay::releasePicture()
{
    // KpPhotoFunController::execDialog calls this after it has copied the product. Template, text
    // and calendar stay for the next picture.
    dropPicture();
    picture = KpImagePtr();
    deleteFinalProduct();
}

// ---- orientation ---------------------------------------------------------------------------

void KpPhotoFunDisplay::changeOrientation(int wanted)
{
    if (myOrientation == wanted || !templImage)
        return;
    // Set before scaleTemplate and the renderings, which ask the template for the areas of
    // myOrientation.
    myOrientation = wanted;
    KpImageManipulator turner;
    // Opposite turns bring the template back when the user switches to and fro. The old image is
    // deleted after the turn, because the turned one is made from it.
    QImage* turned = wanted == KpPhotoFunTemplate::portrait ? turner.turnRight(templImage)
                                                            : turner.turnLeft(templImage);
    delete templImage;
    templImage = turned;
    scaleTemplate();
    prepareCalendarium();
    // The picture area belongs to the new orientation, so the picture is fitted again and the
    // user's moves and zoom are given up.
    preparePicture(true);
    prepareFreeText();
    update();
}

void KpPhotoFunDisplay::toPortrait()
{
    changeOrientation(KpPhotoFunTemplate::portrait);
}

void KpPhotoFunDisplay::toLandscape()
{
    changeOrientation(KpPhotoFunTemplate::landscape);
}

// ---- saved mark ----------------------------------------------------------------------------

void KpPhotoFunDisplay::setSaved(bool b)
{
    saved = b;
    if (!b)
        setSaveEntry(true);
}

void KpPhotoFunDisplay::gotSaved()
{
    saved = true;
    setSaveEntry(false);
}

void KpPhotoFunDisplay::saveAlways()
{
    // The controller emits saved() for its listeners; this display writes no file itself.
    if (controller)
        controller->savePhotoFunProduct();
    saved = true;
    setSaveEntry(false);
}

void KpPhotoFunDisplay::saveIfNeeded()
{
    if (!saved)
        saveAlways();
}

void KpPhotoFunDisplay::aboutToShow(int index)
{
    if (!mainApplicationWindow)
        return;
    // After index 4 both save signals lead to saveAlways; UniqueConnection keeps a repeated 4 from
    // adding a second connection, which would save twice per click.
    if (index == 4) {
        setSaveEntry(true);
        connect(mainApplicationWindow, SIGNAL(saveImageFired()), this, SLOT(saveAlways()), Qt::UniqueConnection);
        connect(mainApplicationWindow, SIGNAL(saveImageAsFired()), this, SLOT(saveAlways()), Qt::UniqueConnection);
    } else {
        // For another index, unsaved work is saved first; then the connections go, so the save
        // entries no longer reach this display.
        if (!saved)
            saveAlways();
        disconnect(mainApplicationWindow, SIGNAL(saveImageFired()), this, SLOT(saveAlways()));
        disconnect(mainApplicationWindow, SIGNAL(saveImageAsFired()), this, SLOT(saveAlways()));
    }
}
