// Page groups and their pages saved as template resources.

#include "KpGIPageGroup.h"
#include "KpWholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <QtXml/QDomDocument>

#include "KpDialogs.h"
#include "KpGScene.h"
#include "KpOwnResourceNotSaved.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpResourceFactory.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

namespace {

const char* const templateFile = "template.xml";

const KpEditorTexts tr2("KpGIPageGroup");

// Asks for one page or the double page. Answers false when cancelled; page null stands for
// the double page.
bool askForPage(const QList<KpPage*>& pages, KpPage*& page)
{
    QDialog dialog(QApplication::activeWindow());
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QGroupBox(tr2("Page", "@Seite"), &dialog);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(&dialog);
    // A button's id is its page's index, and the double page takes the next free id, pages.size():
    // with two pages the pages have 0 and 1, the double page 2.
    for (int i = 0; i < pages.size(); ++i) {
        auto* radio = new QRadioButton(pages.at(i)->roleDescription(), box);
        group->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    auto* doublePage = new QRadioButton(tr2("Double page", "@Doppelseite"), box);
    group->addButton(doublePage, int(pages.size()));
    boxLayout->addWidget(doublePage);
    // Id 0 exists even for an empty list, where the double page itself gets it.
    group->button(0)->setChecked(true);
    layout->addWidget(box);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, &dialog);
    QPushButton* ok = buttons->addButton(tr2("OK", "@OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr2("Cancel", "@Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (KpDialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    const int chosen = group->checkedId();
    // An id inside the list picks that page; the double page's id lies just outside and gives
    // null. After a cancel this line is not reached and the caller's page stays as it was.
    page = chosen >= 0 && chosen < pages.size() ? pages.at(chosen) : nullptr;
    return true;
}

} // namespace

// Answers the lowest number not yet taken, so gaps are refilled: with 1, 2 and 4 present the
// answer is 3. A plain file of that name counts as taken too. Only the name is found here;
// createTemplate() makes the folder.
QString KpGIPageGroup::nextTemplateFolderName(const QDir& folder)
{
    for (int number = 1;; ++number) {
        const QString name = QString::number(number);
        if (!folder.exists(name))
            return name;
    }
}

// False comes only from a cancelled dialog. True with page null stands for the whole group: the
// double page was chosen, or there are several pages but no question is wanted, or the scene has
// no pages.
bool KpGIPageGroup::pageForTemplate(KpPage*& page)
{
    page = nullptr;
    const KpGScene* scene = kpgscene();
    const QList<KpPage*> scenePages = scene ? scene->pageList() : QList<KpPage*>();
    if (askForPageToCreateTemplateFor() && scenePages.size() >= 2)
        return askForPage(scenePages, page);
    if (scenePages.size() == 1)
        page = scenePages.first();
    return true;
}

// A given page is written straight into the root, which becomes page_template. Null gives a
// pagegroup_template root with one page_template child per page, marked with its role. The root is
// renamed last in both cases, so its final tag does not depend on what the append calls do to it.
QDomDocument KpGIPageGroup::templateDocument(KpPage* page)
{
    QDomDocument document;
    document.setContent(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>"));
    QDomElement root = document.documentElement();
    if (page) {
        appendVLXmlElement(root, page);
        root.setTagName(QStringLiteral("page_template"));
        return document;
    }
    for (KpPage* p : pages()) {
        KpVarnLayoutElement rootElement(root);
        QDomElement child = rootElement.appendNewChild(QStringLiteral("page_template"));
        child.setAttribute(QStringLiteral("role"), p->roleName());
        appendVLXmlElement(child, p);
    }
    root.setTagName(QStringLiteral("pagegroup_template"));
    return document;
}

QByteArray KpGIPageGroup::templateFileContent(KpPage* page)
{
    QDomDocument document = templateDocument(page);
    // Qt would write the declaration with single quotes; the file starts with the usual one.
    const QDomNode declaration = document.firstChild();
    // The parsed declaration is a processing instruction in front of the root. If it stayed, it
    // would be written again after the literal below, and XML allows it only at the very start.
    if (declaration.isProcessingInstruction())
        document.removeChild(declaration);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           document.toByteArray(1);
}

// Null has two kinds of cause: with no pages in the scene or after a cancelled dialog the user
// gets no message, while a failure on disk or in the factory is reported.
KpResourcePageTemplate* KpGIPageGroup::createTemplate(const QDir& folder, const QDir* copyTo)
{
    KpGScene* scene = kpgscene();
    if (!scene || scene->pageList().isEmpty()) {
        qDebug("KpGIPageGroup::createTemplate <-- false WARNING: no scene.");
        return nullptr;
    }
    KpPage* page = nullptr;
    if (!pageForTemplate(page))
        return nullptr;
    // Serialised once, before anything is made on disk.
    const QByteArray bytes = templateFileContent(page);

    const QString name = nextTemplateFolderName(folder);
    // From here on the customer has asked for the template: a template that is not saved is
    // told (a full disc among the reasons), never left without a word.
    if (!folder.mkpath(name)) {
        qWarning().noquote() << "KpGIPageGroup::createTemplate --- WARNING: cannot make"
                             << folder.absoluteFilePath(name);
        tellOwnResourceNotSaved();
        return nullptr;
    }
    QDir target(folder.absoluteFilePath(name));
    const QString path = target.absoluteFilePath(QLatin1String(templateFile));
    KpResourcePageTemplate* resource = nullptr;
    QString error;
    // A failed write leaves resource null just as a refusal by the factory does, so both end in
    // the one cleanup below.
    if (KpPLUGIN::writeWholeFile(path, bytes, &error))
        resource = KpResourceFactory::instance()->tryCreateResourcePageTemplate(
            target.absolutePath(), nullptr);
    else
        qWarning().noquote() << "KpGIPageGroup::createTemplate --- WARNING: cannot write"
                             << path << error;
    if (!resource) {
        // The file goes first because rmdir() fails on a folder that still has contents. Once the
        // folder is gone, nextTemplateFolderName() can give out its number again.
        QFile::remove(path);
        folder.rmdir(name); // only when empty
        tellOwnResourceNotSaved();
        return nullptr;
    }
    if (copyTo)
        QFile::copy(path, copyTo->absoluteFilePath(QLatin1String(templateFile)));
    return resource;
}

} // namespace fun_040904
