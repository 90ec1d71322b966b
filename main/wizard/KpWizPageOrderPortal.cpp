/*
 * Shows one controller panel, chosen by name in the page's configuration, as the content of an
 * order page.
 */
#include "KpWizPageOrderPortal.h"

#include "KpControllerWidget.h"

KpWizPageOrderPortal::KpWizPageOrderPortal(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent), myPanelName(element.attribute(QStringLiteral("name"), QString()))
{
}

KpWizPageOrderPortal::KpWizPageOrderPortal() = default;

KpWizPageOrderPortal::~KpWizPageOrderPortal() = default; // the panel is a child of the page

KpWizPageOrder* KpWizPageOrderPortal::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderPortal(element, parent);
}

QWidget* KpWizPageOrderPortal::createContentWidget()
{
    // Made on the first call and owned by the page; later calls return the same panel, or null
    // without a name.
    if (!myPanel && !myPanelName.isEmpty())
        myPanel = new KpControllerWidget(myPanelName, this);
    return myPanel;
}
