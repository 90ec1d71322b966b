/*
 * Finds the template folder for a product and layout type and fills the category box from it. A
 * new product ID leads from setProductID to updateDir, which narrows the base folder to the layout
 * type, asks the host for candidates and takes the first real folder inside the base folder. If
 * none fits, the box stays empty and the model gets an empty path.
 */
#include "KpBrowserTemplate.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtWidgets/QComboBox>

#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpResource.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

namespace {

// Canonical paths have links and ".." resolved and are empty for a missing file, which therefore
// never counts as inside. The added slash keeps a sibling such as "templates2" from passing as
// part of "templates".
bool isInside(const QString& path, const QString& root)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString base = QFileInfo(root).canonicalFilePath();
    return !canonical.isEmpty() && !base.isEmpty() &&
           (canonical == base || canonical.startsWith(base + QLatin1Char('/')));
}

} // namespace

KpBrowserTemplate::KpBrowserTemplate(int browserType, QWidget* parent)
    : KpBrowserResource(browserType, parent)
{
}

void KpBrowserTemplate::setProductID(const QString& productID)
{
    // The same ID again does not rescan; call updateDir for that.
    if (productID == myProductID)
        return;
    myProductID = productID;
    updateDir();
}

void KpBrowserTemplate::updateDir()
{
    QDir folder(myBaseDir);
    if (KpResource::isSafeNamePart(myLayoutType) && folder.exists(myLayoutType))
        folder.cd(myLayoutType);

    bool found = false;
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    // Product IDs become parts of folder names.
    if (host && KpResource::isSafePathSegment(myProductID)) {
        const QStringList candidates = host->pathsOfStandardProductFileResearch(
            myProductID, QList<QDir>{folder}, QStringLiteral("-") + myLayoutType, true,
            QStringList());
        for (const QString& candidate : candidates) {
            if (!QFileInfo(candidate).isDir())
                continue;
            if (!isInside(candidate, myBaseDir.absolutePath())) {
                qWarning().noquote() << "KpBrowserTemplate::updateDir --- WARNING: ignored a "
                                        "template folder outside the templates:"
                                     << candidate;
                continue;
            }
            folder = QDir(candidate);
            found = true;
            break;
        }
    } else if (!myProductID.isEmpty()) {
        qWarning().noquote() << "KpBrowserTemplate::updateDir --- WARNING: refused the product ID"
                             << myProductID;
    }

    // Set before the box changes: clear() and addItems() can emit index signals, whose receivers
    // would otherwise meet the old folder.
    myBrowserDir = folder;
    if (myCategoryBox) {
        myCategoryBox->clear();
        if (found)
            myCategoryBox->addItems(categories());
    }
    if (!found)
        myModel->changeDir(QString(), myLayoutWidget);
}

} // namespace fun_040904
