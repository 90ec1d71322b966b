#ifndef KPPAGE_H
#define KPPAGE_H

// One page of a page group: a rectangle in the page group's scene coordinates with a page ID
// that is also its role (1 to 6 cover and inner pages, 101 to 104 calendar pages, 201 the fun
// product's sheet). ID 0 is reserved for what only the preview or the editor shows.

#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtXml/QDomElement>

namespace fun_040904 {

class KpVarnLayoutElement;

class KpPage : public QRectF
{
public:
    enum PageRole {
        none = 0,
        cover_back = 1,
        cover_spine = 2,
        cover_front = 3,
        inlet_left = 4,
        inlet_right = 5,
        cover_single_img = 6,
        cal_cover_single = 101,
        cal_inlet_single = 102,
        cal_inlet_top = 103,
        cal_inlet_bottom = 104,
        fun_single = 201
    };

    // ID 0 is fatal.
    KpPage(const QRectF& rect, int id);
    KpPage(const KpPage& other) = default;
    KpPage& operator=(const KpPage& other) = default;
    explicit KpPage(const KpVarnLayoutElement& element);
    virtual ~KpPage() {}

    // A new page for a "page" element, else null.
    static KpPage* tryNew(const KpVarnLayoutElement& element);
    virtual void appendVLXmlElement(QDomElement& parent) const;

    int ID() const { return myID; }
    void setID(int id) { myID = id; }
    QString roleName() const;
    QString roleDescription() const;
    static bool pageRoleLessThan(const KpPage* a, const KpPage* b);
    static const QMap<QString, int>& roleNames();

    static const char* const myTagName;

private:
    int myID = 0;
};

} // namespace fun_040904

#endif // KPPAGE_H
