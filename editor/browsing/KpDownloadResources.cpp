// Downloading resource packages for a browser panel: the panel's side of the download flow
// (KpDownloadResource), which refills the category box and opens the package's category.

#include <QtCore/QDir>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "KpBrowserResource.h"
#include "KpDownloadResource.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

namespace {

class PanelOfDownload : public KpDownloadPanel
{
public:
    explicit PanelOfDownload(KpBrowserResource* panel) : myPanel(panel) {}

    void refreshCategories() override
    {
        const QStringList names = myPanel->categories();
        if (!myPanel->myCategoryBox)
            return;
        myPanel->myCategoryBox->clear();
        myPanel->myCategoryBox->addItems(names);
    }

    QString categoryOfFolder(const QString& absolutePath) const override
    {
        // The entry listing the folder with the fewest others: a name shared by two roots
        // lists both folders, "All" lists every folder.
        const QString wanted = QDir::cleanPath(absolutePath);
        const QMap<QString, QString> dirs = myPanel->categoryDirs();
        QString best;
        int fewest = 0;
        for (auto it = dirs.cbegin(); it != dirs.cend(); ++it) {
            const QStringList folders = it.value().split(QLatin1Char('\t'));
            for (const QString& folder : folders) {
                if (QDir::cleanPath(folder) == wanted && (best.isEmpty() || folders.size() < fewest)) {
                    best = it.key();
                    fewest = folders.size();
                }
            }
        }
        return best;
    }

    bool openCategory(const QString& name) override
    {
        QComboBox* box = myPanel->myCategoryBox;
        const int index =
            box ? box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
        if (index < 0)
            return false;
        {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(index);
        }
        myPanel->changeSelectedCategory(name);
        return true;
    }

private:
    KpBrowserResource* myPanel;
};

} // namespace

void KpBrowserResource::downloadResources()
{
    PanelOfDownload panel(this);
    KpDownloadResource::downloadResources(QString::fromLatin1(KpTemplateModel::name(browserType())),
                                          &panel);
}

} // namespace fun_040904
