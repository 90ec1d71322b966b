#include "KpGetImages.h"

#include "KpImageIconView.h"
#include "KpImageSourceModel.h"
#include "KpLumoraFactory.h"
#include "KpOfflineClientFactory.h"

#include <QAbstractItemView>
#include <QTreeView>
#include <QDebug>

KpGetImages* KpGetImages::instance()
{
    static KpGetImages* theChooser = new KpGetImages();
    return theChooser;
}

void KpGetImages::setIconView(KpImageIconView* view)
{
    iconView = view;
}

KpImageIconView* KpGetImages::view() const
{
    return iconView;
}

void KpGetImages::getDirectory()
{
    if (!iconView || !myFactory)
        return;
    const QString folder = myFactory->showDirectorySelectionDialog(iconView);
    if (folder.isEmpty())
        return;
    // The main screen's left view shows the folder, and so does this chooser's view.
    KpLumoraFactory* factory = dynamic_cast<KpLumoraFactory*>(myFactory);
    KpImageIconView* left = factory ? factory->thumbnailView() : nullptr;
    if (left && left != iconView)
        left->setDirectory(folder);
    iconView->setDirectory(folder);
    // The folder tree scrolls to the folder and selects it when its model knows it.
    QAbstractItemView* tree = factory ? factory->folderTree() : nullptr;
    KpImageSourceModel* model = factory ? factory->folderModel() : nullptr;
    if (tree && model) {
        const QModelIndex index = model->index(folder, 0);
        if (index.isValid()) {
            tree->scrollTo(index);
            tree->setCurrentIndex(index);
        }
    }
}

void KpGetImages::getFile()
{
    if (!iconView || !myFactory)
        return;
    const QStringList files = myFactory->showFileSelectionDialog(iconView);
    if (!files.isEmpty())
        iconView->addFiles(files);
}
