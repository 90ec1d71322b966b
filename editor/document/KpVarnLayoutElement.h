#ifndef KPVARNLAYOUTELEMENT_H
#define KPVARNLAYOUTELEMENT_H

// The one reader and writer of layout-XML attributes (layout.xml, templates, frame and filter
// descriptions). Every element of that XML is wrapped in a KpVarnLayoutElement so that an
// attribute is spelled, encoded and defaulted the same way everywhere.
//
// It is a handle: copies share the DOM node. A wrapper of a null element reads defaults and
// writes nothing.
//
// Encodings: booleans "true"/"false"; integers decimal; colours eight lower-case hex digits
// AARRGGBB; reals either in the DOM's own double form (x, y, width, height, max_*) or in the
// short form of six significant digits (matrix, page_size, pagegroup_size, font size).

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTransform>
#include <QtXml/QDomElement>

namespace fun_040904 {

class KpVarnLayoutElement : public QDomElement
{
public:
    KpVarnLayoutElement() {}
    KpVarnLayoutElement(const QDomElement& element) : QDomElement(element) {}
    virtual ~KpVarnLayoutElement() {}

    // ---- general readers ---------------------------------------------------------------
    int attributeToInt(const QString& name, int defaultValue) const;
    // Case-insensitive; with default true only "false" gives false, with default false only
    // "true" gives true.
    bool attributeToBool(const QString& name, bool defaultValue) const;
    // An absent attribute gives the default rounded to six significant digits; a text that is
    // no number even after the locale retry gives 0.0 and a warning.
    double attributeToReal(const QString& name, double defaultValue) const;
    QColor color(const QColor& defaultColor, const QString& name) const;
    QFont font(const QFont& start) const;

    // ---- children ----------------------------------------------------------------------
    QDomElement child(const QString& tagName) const;
    QDomElement child(const QString& tagName, bool create);
    QDomElement appendNewChild(const QString& tagName);
    bool removeChildElement(const QString& tagName);
    void setText(const QString& text);

    // ---- geometry ----------------------------------------------------------------------
    double x(double defaultValue) const;
    double y(double defaultValue) const;
    double width() const;
    double height() const;
    QSizeF size() const;
    QSizeF maxSize() const;
    void setX(double value);
    void setY(double value);
    void setWidth(double value);
    void setHeight(double value);
    void setPos(const QPointF& pos);
    void setSize(const QSizeF& size);
    void setMaxSize(const QSizeF& size);
    double rotate() const;
    QTransform matrix() const;
    void setMatrix(const QTransform& matrix);
    QSizeF pageSize() const;
    void setPageSize(const QSizeF& size);
    QSizeF pageGroupSize() const;
    void setPageGroupSize(const QSizeF& size);
    Qt::Alignment align() const;
    Qt::Alignment pageAlign() const;
    void setAlign(Qt::Alignment alignment);
    QPointF posTopLeft(const QPointF& defaultPos = QPointF()) const;
    QPointF pos(const QPointF& defaultPos = QPointF()) const;

    // ---- identity and flags ------------------------------------------------------------
    QVector<int> pageIDs() const;
    void setPageIDs(const QVector<int>& ids);
    int ID() const;
    void setID(int id);
    int fixedOnPage() const;
    void setFixedOnPage(int role);
    QString role() const;
    void setRole(const QString& role);
    QString src() const;
    void setSrc(const QString& src);
    QString mask() const;
    void setMask(const QString& mask);
    QString layoutType() const;
    void setLayoutType(const QString& type);
    bool isBackground() const;
    void setBackground(bool on);
    bool isRemovable(bool defaultValue) const;
    void setRemovable(bool on);
    bool allowEdit(bool defaultValue) const;
    void setAllowEdit(bool value, bool defaultValue);
    bool canEditFrame(bool defaultValue) const;
    void setCanEditFrame(bool on);
    bool isTransposed() const;
    void setTransposed(bool on);
    void setAttibuteIfNeeded(const QString& name, bool value, bool defaultValue,
                             bool removeWhenDefault);
    QStringList restrictions() const;
    void setColor(const QColor& color, const QString& name);
    void setFont(const QFont& font);

    // The protocol version of the owning document: "ID" of the root's "protocol_version";
    // 1000000 when that is empty or absent, 0 for a null element or document.
    int documentVersion() const;

    // The short form of a real: six significant digits.
    static QString shortReal(double value);
    static QString colorText(const QColor& color);
};

} // namespace fun_040904

#endif // KPVARNLAYOUTELEMENT_H
