/*
 * Presents several order pages as one by forwarding the wizard's calls to a list of sub-pages and
 * merging what they answer. The sub-pages are created from the configuration in the constructor,
 * so they exist before any content is built. createContentWidget then places their content in one
 * box, and initialize and clear pass on to them afterwards.
 */
#include "KpWizPageOrderContainer.h"

#include <QtWidgets/QBoxLayout>

#include "KpWizardOrder.h"
#include "KpWizardOwn.h"

KpWizPageOrderContainer::KpWizPageOrderContainer(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
    // This calls back into addWizPageOrder. In the constructor body the call reaches this class's
    // version, and mySubPages is already constructed.
    addWizardsFromConfig(element.firstSubPage());
}

KpWizPageOrderContainer::KpWizPageOrderContainer() = default;

KpWizPageOrderContainer::~KpWizPageOrderContainer()
{
    qDeleteAll(mySubPages);
}

bool KpWizPageOrderContainer::isComplete() const
{
    bool complete = true;
    // The page is asked before the && so that no sub-page is skipped after a "no": isComplete can
    // also mark a page's fields.
    for (const KpWizPageOrder* page : mySubPages)
        complete = page->isComplete() && complete;
    return complete;
}

qint8 KpWizPageOrderContainer::validate()
{
    qint8 answer = 2;
    // Every sub-page is validated, even after a low answer. Answers 2, 1, 2 give 1; a container
    // without sub-pages answers 2.
    for (KpWizPageOrder* page : mySubPages)
        answer = qMin(answer, KpWizardOwn::normalised(page->validate()));
    return answer;
}

qint8 KpWizPageOrderContainer::confirmReady()
{
    qint8 answer = 2;
    for (KpWizPageOrder* page : mySubPages)
        answer = qMin(answer, KpWizardOwn::normalised(page->confirmReady()));
    return answer;
}

void KpWizPageOrderContainer::initialize()
{
    // The container's content holds its sub-pages' content; once it exists, each sub-page is
    // initialised (filled) like a page of its own.
    KpWizPageOrder::initialize();
    for (KpWizPageOrder* page : mySubPages)
        page->initialize();
}

void KpWizPageOrderContainer::clear()
{
    if (!hasContent())
        return;
    for (KpWizPageOrder* page : mySubPages)
        page->clear();
}

QWidget* KpWizPageOrderContainer::createContentWidget()
{
    const bool horizontal = config().normAttr(QStringLiteral("orientation")) == QLatin1String("horizontal");
    QBoxLayout* box = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                 : static_cast<QBoxLayout*>(new QVBoxLayout);
    auto* content = new QWidget;
    for (KpWizPageOrder* page : mySubPages) {
        if (QWidget* sub = page->createEmbeddedContent())
            box->addWidget(sub);
    }
    content->setLayout(box);
    return content;
}

KpWizPageOrder* KpWizPageOrderContainer::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderContainer(element, parent);
}

void KpWizPageOrderContainer::addWizPageOrder(KpWizPageOrder& page)
{
    mySubPages.append(&page);
    // Passes a sub-page's change on as the container's own, since the combined isComplete may have
    // changed with it.
    connect(&page, &KpWizPageOwn::completeChanged, this, &KpWizPageOwn::completeChanged);
}

KpWizardOrder* KpWizPageOrderContainer::wizardOrder()
{
    // The qualified name is needed: a plain wizardOrder() would call this method again without
    // end.
    return KpWizPageOrder::wizardOrder();
}
