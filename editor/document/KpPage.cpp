/*
 * Gives a rectangle an ID that says which sheet of a product it is, and carries both to and from
 * layout XML. A fixed table links some IDs to role names: writing looks up the name for the ID,
 * and reading lets a known name replace the stored number. The same ID also selects the displayed
 * description and the sort order of pages.
 */
#include "KpPage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

#include "KpPluginFatal.h"
#include "KpProductPluginFacade.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

const char* const KpPage::myTagName = "page";

// The names are written into layout XML and looked up again on reading, so renaming one stops
// existing layouts from resolving to its ID.
const QMap<QString, int>& KpPage::roleNames()
{
    static const QMap<QString, int> names = {
        {QStringLiteral("cover_back"), cover_back},
        {QStringLiteral("cover_spine"), cover_spine},
        {QStringLiteral("cover_front"), cover_front},
        {QStringLiteral("inlet_left"), inlet_left},
        {QStringLiteral("inlet_right"), inlet_right},
        {QStringLiteral("cover_single_img"), cover_single_img},
        {QStringLiteral("cal_cover_single"), cal_cover_single},
        {QStringLiteral("cal_inlet_single"), cal_inlet_single},
        {QStringLiteral("cal_inlet_top"), cal_inlet_top},
        {QStringLiteral("cal_inlet_bottom"), cal_inlet_bottom}};
    return names;
}

KpPage::KpPage(const QRectF& rect, int id) : QRectF(rect), myID(id)
{
    // An ID of 0 given by code is treated as fatal, whereas the constructor that reads an element
    // only warns about it.
    if (id == 0)
        KpPluginFatal::stop(QStringLiteral("KpPage::KpPage FATAL Page ID set to 0.This is "
                                           "reserved  for things only shown in preview or editor"));
}

KpPage::KpPage(const KpVarnLayoutElement& element)
    : QRectF(QPointF(element.x(0.0), element.y(0.0)), element.size()), myID(element.ID())
{
    if (myID == 0)
        qWarning("KpPage::KpPage WARNING Page ID is 0.This is reserved  for things only shown "
                 "in preview or editor");
    // A known role wins over the stored number: an element with ID 5 and role "inlet_left" becomes
    // inlet_left. An unknown or missing role leaves the number as it is.
    const QString role = element.role();
    if (!role.isEmpty() && roleNames().contains(role))
        myID = roleNames().value(role);
}

// Returns null for elements with another tag, so a caller can try it on any element. The caller
// owns the new page.
KpPage* KpPage::tryNew(const KpVarnLayoutElement& element)
{
    if (element.tagName() != QLatin1String(myTagName))
        return nullptr;
    return new KpPage(element);
}

void KpPage::appendVLXmlElement(QDomElement& parent) const
{
    KpVarnLayoutElement element(parent.ownerDocument().createElement(QLatin1String(myTagName)));
    // QDom elements are handles to shared nodes, so the values set after the append still reach
    // the tree.
    parent.appendChild(element);
    element.setPos(topLeft());
    element.setSize(size());
    element.setID(myID);
    const QString role = roleName();
    if (!role.isEmpty())
        element.setRole(role);
}

QString KpPage::roleName() const
{
    if (myID == 0)
        return QString();
    // The table is keyed by name, so the lookup by ID has to walk through it. IDs without an
    // entry, such as fun_single, give an empty name, and then only the number is written.
    for (auto it = roleNames().cbegin(); it != roleNames().cend(); ++it) {
        if (it.value() == myID)
            return it.key();
    }
    return QString();
}

QString KpPage::roleDescription() const
{
    auto tr = [](const char* text) { return QCoreApplication::translate("KpPage", text); };
    switch (myID) {
    case none: return KpProductPluginFacade::translate(tr("Page"), tr("@Seite"));
    case cover_back: return KpProductPluginFacade::translate(tr("Back side"), tr("@Rückseite"));
    case cover_spine: return KpProductPluginFacade::translate(tr("Spine"), tr("@Buchrücken"));
    case cover_front:
        return KpProductPluginFacade::translate(tr("Front side"), tr("@Vorderseite"));
    case inlet_left: return KpProductPluginFacade::translate(tr("Left side"), tr("@Linke Seite"));
    case inlet_right:
        return KpProductPluginFacade::translate(tr("Right side"), tr("@Rechte Seite"));
    case cover_single_img:
        return KpProductPluginFacade::translate(tr("Cover image"), tr("@Coverbild"));
    case cal_cover_single: return KpProductPluginFacade::translate(tr("Cover"), tr("@Deckblatt"));
    case cal_inlet_single:
        return KpProductPluginFacade::translate(tr("Calendar page"), tr("@Kalenderseite"));
    case cal_inlet_top:
        return KpProductPluginFacade::translate(tr("Upper page"), tr("@Obere Seite"));
    case cal_inlet_bottom:
        return KpProductPluginFacade::translate(tr("Lower page"), tr("@Untere Seite"));
    default: return QString();
    }
}

// Orders by the numeric ID, so renumbering the roles would change the order of sorted pages.
// Neither pointer may be null.
bool KpPage::pageRoleLessThan(const KpPage* a, const KpPage* b)
{
    return a->ID() < b->ID();
}

} // namespace fun_040904
