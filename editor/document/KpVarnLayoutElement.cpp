/*
 * Translates between attribute texts of the layout XML and Qt values such as fonts, colours, sizes
 * and transforms. Most typed readers go through attributeToInt, attributeToBool or
 * attributeToReal, which settle what an absent or unreadable text means, while lists of numbers
 * are split at single spaces and read piece by piece. Placement is worked out in two steps:
 * posTopLeft finds the origin from x, y, the page alignment and the rotation, and pos then moves
 * it by the box's own alignment. Some setters leave out a value equal to the default, so a reader
 * must assume that same default.
 */
#include "KpVarnLayoutElement.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>
#include <QtCore/QtMath>
#include <QtXml/QDomDocument>

namespace fun_040904 {

namespace {

// The decimal point of the process's locale, looked up once.
const QString& localeDecimalPoint()
{
    static const QString point = QLocale().decimalPoint();
    return point;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// For the pieces of a list. Unlike attributeToReal it neither retries with the locale nor warns:
// "1,5" simply counts as 0.
double realOrZero(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

QString KpVarnLayoutElement::shortReal(double value)
{
    // Large or long values lose digits: 1234567 becomes "1.23457e+06" and 0.1234567 becomes
    // "0.123457".
    return QString::number(value, 'g', 6);
}

QString KpVarnLayoutElement::colorText(const QColor& color)
{
    const quint32 argb = (quint32(color.alpha()) << 24) | (quint32(color.red()) << 16) |
                         (quint32(color.green()) << 8) | quint32(color.blue());
    // The padding with zeros matters, since color() tells a text with alpha by its length of
    // eight: opaque red is "ffff0000", fully transparent black "00000000".
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0'));
}

// ---- general readers ---------------------------------------------------------------------

int KpVarnLayoutElement::attributeToInt(const QString& name, int defaultValue) const
{
    // The default serves only for an absent attribute. One that is present but no integer, such as
    // "2.5" or an empty text, gives 0.
    return attribute(name, QString::number(defaultValue)).toInt();
}

bool KpVarnLayoutElement::attributeToBool(const QString& name, bool defaultValue) const
{
    // An absent attribute reads as an empty text, which matches neither word and so yields the
    // default.
    const QString text = attribute(name).toLower();
    if (defaultValue)
        return text != QLatin1String("false");
    return text == QLatin1String("true");
}

double KpVarnLayoutElement::attributeToReal(const QString& name, double defaultValue) const
{
    // An attribute that is present but empty does not get the default; it fails both attempts
    // below and ends as 0.0.
    const QString text = attribute(name, shortReal(defaultValue));
    bool ok = false;
    double value = text.toDouble(&ok);
    if (ok)
        return value;
    QString localised = text;
    // Both separators become the locale's own, so "12,5" reads as 12.5 whether the locale writes a
    // point or a comma. A text with both, such as "1.234,5", ends up with two decimal points and
    // fails.
    localised.replace(QLatin1Char('.'), localeDecimalPoint());
    localised.replace(QLatin1Char(','), localeDecimalPoint());
    value = QLocale().toDouble(localised, &ok);
    if (ok)
        return value;
    qWarning().noquote() << "KpVarnLayoutElement::attributeToReal" << " Error parsing attribute"
                         << name << "=" << text << " in Element with tag name" << tagName();
    return 0.0;
}

QColor KpVarnLayoutElement::color(const QColor& defaultColor, const QString& name) const
{
    const QString text = attribute(name, colorText(defaultColor));
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    // Eight characters carry their own alpha; any other length is taken as opaque, so "ff0000" is
    // solid red. Unreadable text gives full transparency in the first case and black in the
    // second.
    if (text.length() == 8)
        return ok ? QColor::fromRgba(value) : QColor::fromRgba(0);
    return ok ? QColor::fromRgb(value | 0xff000000u) : QColor(Qt::black);
}

QFont KpVarnLayoutElement::font(const QFont& start) const
{
    QFont result(start);
    result.setFamily(attribute(QStringLiteral("font"), start.family()));
    // Weights are reduced to two: anything heavier than Normal in the start font counts as bold
    // and comes out as QFont::Bold. The comparison is exact, so "True" is not bold here, unlike in
    // attributeToBool.
    const QString bold =
        attribute(QStringLiteral("bold"), boolText(start.weight() > QFont::Normal));
    result.setWeight(bold == QLatin1String("true") ? QFont::Bold : QFont::Normal);
    const QString italic =
        attribute(QStringLiteral("italic"), boolText(start.style() != QFont::StyleNormal));
    result.setStyle(italic == QLatin1String("true") ? QFont::StyleItalic : QFont::StyleNormal);
    const double size = attributeToReal(QStringLiteral("size"), start.pointSizeF());
    // A start font sized in pixels reports a point size of -1, and an unreadable size reads as 0.
    // Neither is a valid point size, so the start font's own size stays in force.
    if (size > 0)
        result.setPointSizeF(size);
    return result;
}

// ---- children ----------------------------------------------------------------------------

QDomElement KpVarnLayoutElement::child(const QString& tagName) const
{
    return firstChildElement(tagName);
}

// Returns the first child of that name. With create set, a missing one is appended, so the result
// is null only for a null element or when create is false.
QDomElement KpVarnLayoutElement::child(const QString& tagName, bool create)
{
    QDomElement found = firstChildElement(tagName);
    if (found.isNull() && create && !isNull())
        found = appendNewChild(tagName);
    return found;
}

QDomElement KpVarnLayoutElement::appendNewChild(const QString& tagName)
{
    if (isNull())
        return QDomElement();
    // A node has to be created by the document it will live in. The returned handle shares the
    // appended node, so the caller can go on filling it.
    QDomElement element = ownerDocument().createElement(tagName);
    appendChild(element);
    return element;
}

bool KpVarnLayoutElement::removeChildElement(const QString& tagName)
{
    // Only the first child of that name goes; to remove several, call this until it returns false.
    QDomElement found = firstChildElement(tagName);
    if (found.isNull())
        return false;
    removeChild(found);
    return true;
}

void KpVarnLayoutElement::setText(const QString& text)
{
    if (isNull())
        return;
    // Adds a text node after whatever the element already holds, so a second call extends the
    // text.
    appendChild(ownerDocument().createTextNode(text));
}

// ---- geometry ----------------------------------------------------------------------------

double KpVarnLayoutElement::x(double defaultValue) const
{
    return attributeToReal(QStringLiteral("x"), defaultValue);
}

double KpVarnLayoutElement::y(double defaultValue) const
{
    return attributeToReal(QStringLiteral("y"), defaultValue);
}

double KpVarnLayoutElement::width() const
{
    return attributeToReal(QStringLiteral("width"), 0.0);
}

double KpVarnLayoutElement::height() const
{
    return attributeToReal(QStringLiteral("height"), 0.0);
}

QSizeF KpVarnLayoutElement::size() const
{
    return QSizeF(width(), height());
}

QSizeF KpVarnLayoutElement::maxSize() const
{
    return QSizeF(attributeToReal(QStringLiteral("max_width"), 0.0),
                  attributeToReal(QStringLiteral("max_height"), 0.0));
}

void KpVarnLayoutElement::setX(double value)
{
    setAttribute(QStringLiteral("x"), value);
}

void KpVarnLayoutElement::setY(double value)
{
    setAttribute(QStringLiteral("y"), value);
}

void KpVarnLayoutElement::setWidth(double value)
{
    setAttribute(QStringLiteral("width"), value);
}

void KpVarnLayoutElement::setHeight(double value)
{
    setAttribute(QStringLiteral("height"), value);
}

void KpVarnLayoutElement::setPos(const QPointF& pos)
{
    setX(pos.x());
    setY(pos.y());
}

void KpVarnLayoutElement::setSize(const QSizeF& size)
{
    setWidth(size.width());
    setHeight(size.height());
}

void KpVarnLayoutElement::setMaxSize(const QSizeF& size)
{
    setAttribute(QStringLiteral("max_width"), size.width());
    setAttribute(QStringLiteral("max_height"), size.height());
}

double KpVarnLayoutElement::rotate() const
{
    if (!hasAttribute(QStringLiteral("rotate")))
        return 0.0;
    return attributeToReal(QStringLiteral("rotate"), 0.0);
}

QTransform KpVarnLayoutElement::matrix() const
{
    const QStringList pieces = attribute(QStringLiteral("matrix")).split(QLatin1Char(' '));
    // Splitting an absent attribute still gives one empty piece, so an element without a matrix
    // lands here and turns by its "rotate" angle, or gets the identity if that is absent too.
    if (pieces.size() < 4)
        return QTransform().rotate(rotate());
    const double m11 = realOrZero(pieces.at(0));
    const double m12 = realOrZero(pieces.at(1));
    const double m21 = realOrZero(pieces.at(2));
    const double m22 = realOrZero(pieces.at(3));
    double dx = 0.0;
    double dy = 0.0;
    // Four or five pieces give a transform without translation; "2 0 0 2 5 7" doubles the size and
    // moves by (5, 7).
    if (pieces.size() >= 6) {
        dx = realOrZero(pieces.at(4));
        dy = realOrZero(pieces.at(5));
    }
    const double det = m11 * m22 - m12 * m21;
    // A matrix that flattens the plane, such as "0 0 0 0", cannot be inverted and is replaced by
    // the identity. The bound shrinks to 0 for a determinant of -1, so a plain mirroring is kept.
    if (qAbs(det) <= 1e-12 * qMin(1.0, qAbs(1.0 + det)))
        return QTransform();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

void KpVarnLayoutElement::setMatrix(const QTransform& m)
{
    // On an element that has neither "matrix" nor "rotate", matrix() returns the identity, so it
    // need not be stored.
    if (m.isIdentity())
        return;
    const QStringList pieces = {shortReal(m.m11()), shortReal(m.m12()), shortReal(m.m21()),
                                shortReal(m.m22()), shortReal(m.dx()),  shortReal(m.dy())};
    setAttribute(QStringLiteral("matrix"), pieces.join(QLatin1Char(' ')));
}

QSizeF KpVarnLayoutElement::pageSize() const
{
    const QStringList pieces = attribute(QStringLiteral("page_size")).split(QLatin1Char(' '));
    // An absent or incomplete size is told apart by (-1, -1), which QSizeF regards as invalid.
    if (pieces.size() < 2)
        return QSizeF(-1, -1);
    return QSizeF(realOrZero(pieces.at(0)), realOrZero(pieces.at(1)));
}

void KpVarnLayoutElement::setPageSize(const QSizeF& size)
{
    // An empty size is not stored, so on a fresh element it reads back as (-1, -1) and not as 0 by
    // 0.
    if (size.width() == 0 && size.height() == 0)
        return;
    setAttribute(QStringLiteral("page_size"),
                 shortReal(size.width()) + QLatin1Char(' ') + shortReal(size.height()));
}

QSizeF KpVarnLayoutElement::pageGroupSize() const
{
    const QStringList pieces =
        attribute(QStringLiteral("pagegroup_size")).split(QLatin1Char(' '));
    // The split always leaves at least one piece, so first() and last() are valid. An absent
    // attribute gives 0 by 0, and a single number serves for both sides: "500" is 500 by 500.
    return QSizeF(realOrZero(pieces.first()), realOrZero(pieces.last()));
}

void KpVarnLayoutElement::setPageGroupSize(const QSizeF& size)
{
    setAttribute(QStringLiteral("pagegroup_size"),
                 shortReal(size.width()) + QLatin1Char(' ') + shortReal(size.height()));
}

namespace {

// Only the first letter counts, in either case, so "Center" and "c" are the same. An empty or
// unknown text sets no flag, which the callers treat differently from left or top: pos() returns
// early when neither axis has one.
Qt::Alignment readAlign(const QString& horizontal, const QString& vertical)
{
    Qt::Alignment result;
    const QChar h = horizontal.isEmpty() ? QChar() : horizontal.at(0).toLower();
    if (h == QLatin1Char('c'))
        result |= Qt::AlignHCenter;
    else if (h == QLatin1Char('l'))
        result |= Qt::AlignLeft;
    else if (h == QLatin1Char('r'))
        result |= Qt::AlignRight;
    const QChar v = vertical.isEmpty() ? QChar() : vertical.at(0).toLower();
    if (v == QLatin1Char('b'))
        result |= Qt::AlignBottom;
    else if (v == QLatin1Char('c'))
        result |= Qt::AlignVCenter;
    else if (v == QLatin1Char('t'))
        result |= Qt::AlignTop;
    return result;
}

} // namespace

Qt::Alignment KpVarnLayoutElement::align() const
{
    return readAlign(attribute(QStringLiteral("halign")), attribute(QStringLiteral("valign")));
}

Qt::Alignment KpVarnLayoutElement::pageAlign() const
{
    return readAlign(attribute(QStringLiteral("page_halign")),
                     attribute(QStringLiteral("page_valign")));
}

void KpVarnLayoutElement::setAlign(Qt::Alignment alignment)
{
    // The axes are written independently, and an axis without a left, right or centre flag (top,
    // bottom or centre vertically) leaves its attribute as it was.
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    if (h == Qt::AlignRight)
        setAttribute(QStringLiteral("halign"), QStringLiteral("right"));
    else if (h == Qt::AlignHCenter)
        setAttribute(QStringLiteral("halign"), QStringLiteral("center"));
    else if (h == Qt::AlignLeft)
        setAttribute(QStringLiteral("halign"), QStringLiteral("left"));
    const Qt::Alignment v = alignment & Qt::AlignVertical_Mask;
    if (v == Qt::AlignBottom)
        setAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
    else if (v == Qt::AlignVCenter)
        setAttribute(QStringLiteral("valign"), QStringLiteral("center"));
    else if (v == Qt::AlignTop)
        setAttribute(QStringLiteral("valign"), QStringLiteral("top"));
}

QPointF KpVarnLayoutElement::posTopLeft(const QPointF& defaultPos) const
{
    const bool hasX = hasAttribute(QStringLiteral("x"));
    const bool hasY = hasAttribute(QStringLiteral("y"));
    const bool hasMatrix = hasAttribute(QStringLiteral("matrix"));
    // With both coordinates stored, x and y are already the origin unless the element has "rotate"
    // without "matrix", where they belong to the unturned box.
    if (hasX && hasY && (hasMatrix || !hasAttribute(QStringLiteral("rotate"))))
        return QPointF(x(defaultPos.x()), y(defaultPos.y()));

    const Qt::Alignment page = pageAlign();
    double px = 0.0;
    double py = 0.0;
    // A stored coordinate wins over the page alignment. Without one, right means the page's full
    // width and centre half of it; left or no alignment leaves 0.
    if (hasX)
        px = x(defaultPos.x());
    else if (page & Qt::AlignRight)
        px = pageSize().width();
    else if (page & Qt::AlignHCenter)
        px = pageSize().width() / 2.0;
    if (hasY)
        py = y(defaultPos.y());
    else if (page & Qt::AlignBottom)
        py = pageSize().height();
    else if (page & Qt::AlignVCenter)
        py = pageSize().height() / 2.0;
    if (hasMatrix)
        return QPointF(px, py);

    // An older layout turns the box about its centre by "rotate": find the origin of the same
    // box turned about its origin.
    const QSizeF s = size();
    // For a box 100 by 50 at (10, 20) turned by 90 degrees, the centre is (60, 45) and half the
    // size (50, 25) maps to (-25, 50), so the origin is (85, -5). Without "rotate" the matrix is
    // the identity and the subtraction gives (px, py) back.
    const QPointF centre(px + s.width() / 2.0, py + s.height() / 2.0);
    return centre - matrix().map(QPointF(s.width() / 2.0, s.height() / 2.0));
}

QPointF KpVarnLayoutElement::pos(const QPointF& defaultPos) const
{
    QPointF result = posTopLeft(defaultPos);
    const Qt::Alignment a = align();
    if (!a)
        return result;
    const QSizeF s = size();
    // The alignment says which point of the box the position names. With "right", x is the right
    // edge, so x = 200 and a width of 50 give 150; centre takes off half, left and top nothing.
    const double fx = (a & Qt::AlignRight) ? 1.0 : ((a & Qt::AlignHCenter) ? 0.5 : 0.0);
    const double fy = (a & Qt::AlignBottom) ? 1.0 : ((a & Qt::AlignVCenter) ? 0.5 : 0.0);
    result.rx() -= fx * s.width();
    result.ry() -= fy * s.height();
    return result;
}

// ---- identity and flags --------------------------------------------------------------------

QVector<int> KpVarnLayoutElement::pageIDs() const
{
    QVector<int> ids;
    const QString text = attribute(QStringLiteral("pageIDs"));
    if (text.isEmpty())
        return ids;
    // Each single space separates, so a doubled space yields an empty piece and with it the ID 0,
    // as does a piece that is no integer. "4 5" gives 4 and 5.
    for (const QString& piece : text.split(QLatin1Char(' ')))
        ids.append(piece.toInt());
    return ids;
}

void KpVarnLayoutElement::setPageIDs(const QVector<int>& ids)
{
    QStringList pieces;
    for (int id : ids)
        pieces << QString::number(id);
    // An empty list is stored as an empty attribute, which pageIDs() reads as an empty list again.
    setAttribute(QStringLiteral("pageIDs"), pieces.join(QLatin1Char(' ')));
}

int KpVarnLayoutElement::ID() const
{
    return attributeToInt(QStringLiteral("ID"), 0);
}

void KpVarnLayoutElement::setID(int id)
{
    setAttribute(QStringLiteral("ID"), id);
}

int KpVarnLayoutElement::fixedOnPage() const
{
    return attributeToInt(QStringLiteral("fixed_on_page"), 0);
}

void KpVarnLayoutElement::setFixedOnPage(int role)
{
    // 0 means not fixed to a page and is also what an absent attribute reads as, so it is not
    // written. An attribute set earlier is not removed by passing 0.
    if (role != 0)
        setAttribute(QStringLiteral("fixed_on_page"), role);
}

QString KpVarnLayoutElement::role() const { return attribute(QStringLiteral("role")); }
void KpVarnLayoutElement::setRole(const QString& role) { setAttribute(QStringLiteral("role"), role); }
QString KpVarnLayoutElement::src() const { return attribute(QStringLiteral("src")); }
void KpVarnLayoutElement::setSrc(const QString& src) { setAttribute(QStringLiteral("src"), src); }
QString KpVarnLayoutElement::mask() const { return attribute(QStringLiteral("mask")); }
void KpVarnLayoutElement::setMask(const QString& mask) { setAttribute(QStringLiteral("mask"), mask); }

QString KpVarnLayoutElement::layoutType() const
{
    return attribute(QStringLiteral("layout_type"));
}

void KpVarnLayoutElement::setLayoutType(const QString& type)
{
    setAttribute(QStringLiteral("layout_type"), type);
}

bool KpVarnLayoutElement::isBackground() const
{
    return attributeToBool(QStringLiteral("background"), false);
}

void KpVarnLayoutElement::setBackground(bool on)
{
    // Writes only true, as absence already reads as false; passing false does not clear an earlier
    // true.
    if (on)
        setAttribute(QStringLiteral("background"), QStringLiteral("true"));
}

bool KpVarnLayoutElement::isRemovable(bool defaultValue) const
{
    return attributeToBool(QStringLiteral("removable"), defaultValue);
}

void KpVarnLayoutElement::setRemovable(bool on)
{
    // Written in both cases because the default is chosen by whoever reads it, so absence would
    // have no fixed meaning.
    setAttribute(QStringLiteral("removable"), boolText(on));
}

bool KpVarnLayoutElement::allowEdit(bool defaultValue) const
{
    return attributeToBool(QStringLiteral("allow_edit"), defaultValue);
}

void KpVarnLayoutElement::setAllowEdit(bool value, bool defaultValue)
{
    // The default given here has to match the one later passed to allowEdit(): true left out under
    // a default of true would read as false under a default of false.
    if (value != defaultValue)
        setAttribute(QStringLiteral("allow_edit"), boolText(value));
}

bool KpVarnLayoutElement::canEditFrame(bool defaultValue) const
{
    return attributeToBool(QStringLiteral("can_edit_frame"), defaultValue);
}

void KpVarnLayoutElement::setCanEditFrame(bool on)
{
    setAttribute(QStringLiteral("can_edit_frame"), boolText(on));
}

bool KpVarnLayoutElement::isTransposed() const
{
    return attributeToBool(QStringLiteral("transposed"), false);
}

void KpVarnLayoutElement::setTransposed(bool on)
{
    setAttribute(QStringLiteral("transposed"), boolText(on));
}

void KpVarnLayoutElement::setAttibuteIfNeeded(const QString& name, bool value, bool defaultValue,
                                              bool removeWhenDefault)
{
    if (value != defaultValue)
        setAttribute(name, boolText(value));
    else if (removeWhenDefault)
        removeAttribute(name);
}

QStringList KpVarnLayoutElement::restrictions() const
{
    // Lower-cased, so compare with lower-case words. An absent attribute gives a list holding one
    // empty string, so isEmpty() on the result does not tell that there are no restrictions.
    return attribute(QStringLiteral("restrictions")).toLower().split(QLatin1Char(' '));
}

void KpVarnLayoutElement::setColor(const QColor& color, const QString& name)
{
    setAttribute(name, colorText(color));
}

void KpVarnLayoutElement::setFont(const QFont& font)
{
    setAttribute(QStringLiteral("font"), font.family());
    // Mirrors font(): a DemiBold font is stored as "true" and comes back as Bold, and an oblique
    // one comes back as italic.
    setAttribute(QStringLiteral("bold"), boolText(font.weight() > QFont::Normal));
    setAttribute(QStringLiteral("italic"), boolText(font.style() != QFont::StyleNormal));
    setAttribute(QStringLiteral("size"), shortReal(font.pointSizeF()));
}

int KpVarnLayoutElement::documentVersion() const
{
    if (isNull())
        return 0;
    const QDomDocument document = ownerDocument();
    if (document.isNull())
        return 0;
    const QDomElement version =
        document.documentElement().firstChildElement(QStringLiteral("protocol_version"));
    // A root without the version element gives a null element here, whose attribute reads as
    // empty, so both cases share the next test. An ID that is no integer gives 0.
    const QString id = version.attribute(QStringLiteral("ID"));
    if (id.isEmpty())
        return 1000000;
    return id.toInt();
}

} // namespace fun_040904
