/*
 * Shows the page-turn preview as a dialog around a web pane, fed from a private temporary folder.
 * exec() first has the images made, then copies the viewer's files beside them, loads the page and
 * runs the dialog. The rendering methods draw a page group of the product's scene into an image
 * file, and the folder methods fill and clear the working folder. myTemporaryRoot is the shared
 * sign that there is a folder at all: when it is null, pageUrl() is empty and nothing is copied or
 * loaded.
 */
#include "KpFlashPreviewWidget.h"
#include "KpWholeFile.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpUrlOpener.h"
#include "KpWebPane.h"

namespace fun_040904 {

namespace {

// The place of the viewer inside the preview's temporary folder, as in a plug-in folder.
const char* const workingSubPath = "Plugins/plugin/Resources/flashpreview";
const char* const viewerPage = "flashpreview.html";

QPushButton* makeButton(const QString& caption, QWidget* parent)
{
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface())
        return host->createButton(caption, parent, "close", false);
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QStringLiteral("close"));
    return button;
}

// The added slash keeps "/tmp/ab" from passing as below "/tmp/a", and the folder itself does not
// count as below. Plain text is compared, so both paths must already be resolved.
bool isBelow(const QString& path, const QString& folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

KpFlashPreviewWidget::KpFlashPreviewWidget(KpComplexProduct* product)
    : QDialog(nullptr), myProduct(product)
{
    setObjectName(QStringLiteral("flashPreview"));

    // One private folder per preview (mkdtemp: a fresh name, mode 0700, never an existing
    // folder); the generator of the automatic layouts is left alone.
    myTemporaryRoot =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/.flash.XXXXXX"));
    if (myTemporaryRoot->isValid()) {
        QDir root(myTemporaryRoot->path());
        root.mkpath(QLatin1String(workingSubPath));
        myWorkingDir = QDir(root.filePath(QLatin1String(workingSubPath)));
    } else {
        qWarning().noquote() << "KpFlashPreviewWidget::KpFlashPreviewWidget --- WARNING: no "
                                "temporary folder for the preview:"
                             << myTemporaryRoot->errorString();
        myTemporaryRoot.reset();
        // A default QDir stands for the current directory, so myWorkingDir has meaning only while
        // myTemporaryRoot is set.
        myWorkingDir = QDir();
    }

    auto* layout = new QVBoxLayout(this);
    KpWebPane::Settings settings;
    settings.javaScript = true; // the viewer page shipped with the plug-in
    settings.localFolder = myTemporaryRoot ? myWorkingDir.absolutePath() : QString();
    myWebView = KpWebPane::create(settings, this);
    layout->addWidget(myWebView);

    auto* row = new QHBoxLayout();
    row->addStretch(5);
    QPushButton* launch = makeButton(
        KpProductPluginFacade::translate(tr("Launch browser"), tr("@Im Browser öffnen")), this);
    connect(launch, &QPushButton::clicked, this, &KpFlashPreviewWidget::showInLocalBrowser);
    row->addWidget(launch);
    QPushButton* close =
        makeButton(KpProductPluginFacade::translate(tr("Close"), tr("@Schließen")), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    layout->addLayout(row);
}

// The pane is deleted by hand because child widgets otherwise go in the base class destructor,
// after the members; the page's folder would then vanish under a living pane.
KpFlashPreviewWidget::~KpFlashPreviewWidget()
{
    // The temporary folder goes with everything in it (links inside are removed as links);
    // nothing else is cleaned up.
    delete myWebView;
    myWebView = nullptr;
}

QString KpFlashPreviewWidget::temporaryRoot() const
{
    return myTemporaryRoot ? myTemporaryRoot->path() : QString();
}

QUrl KpFlashPreviewWidget::pageUrl() const
{
    if (!myTemporaryRoot)
        return QUrl();
    return QUrl::fromLocalFile(myWorkingDir.absoluteFilePath(QLatin1String(viewerPage)));
}

int KpFlashPreviewWidget::exec()
{
    // The images come before the viewer's files because copyDirRecursive() leaves existing files
    // alone: an image already in the working folder wins over a shipped file of the same name.
    createPreviewImages();
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface()) {
        if (myTemporaryRoot)
            copyDirRecursive(QDir(host->resourceDir(QStringLiteral("flashpreview"))),
                             myWorkingDir);
    }
    if (myTemporaryRoot)
        myWebView->load(pageUrl());
    std::shared_ptr<KpDialogs::Answerer> answerer = KpDialogs::answerer();
    // An installed answerer runs the dialog in place of the modal loop.
    const int result = answerer ? answerer->exec(this) : QDialog::exec();
    return result > 0 ? 1 : 0;
}

// Escape and the window's close button arrive here, so they end the dialog with the same result as
// the Close button, and exec() returns 1.
void KpFlashPreviewWidget::reject()
{
    accept();
}

bool KpFlashPreviewWidget::createPreviewImages()
{
    return false;
}

// Rewrites the picture at the path in place. It is first drawn onto an opaque black image, so
// transparent parts turn black.
bool KpFlashPreviewWidget::applyHighlight(const QString& path)
{
    const QImage loaded(path);
    if (loaded.isNull()) {
        qDebug().noquote() << "KpFlashPreviewWidget::applyHighlight --- cannot read" << path;
        return false;
    }
    QImage image(loaded.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawImage(0, 0, loaded);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gloss has fixed pixel coordinates and does not scale with the picture: it reaches from
    // 100 to 500 across and from 270 to 670 down, so a picture 250 high shows none of it.
    QRadialGradient gloss(QPointF(300, 470), 200, QPointF(330, 470));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 221));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(image.rect(), gloss);
    painter.end();
    return KpPLUGIN::writeWholeImage(path, image, "JPG");
}

// Page -1 draws the whole group, other values index the scene's page list. The caption and page
// count are set only on success; on failure they keep the caller's values.
bool KpFlashPreviewWidget::renderPageGroup(int pageGroup, int page, int quality, int maxWidth,
                                           int maxHeight, int pixmapQuality,
                                           bool showEditHints, const QString& path,
                                           QString& caption, int& pages)
{
    KpGIPageGroup* group = myProduct ? myProduct->pageGroupAt(pageGroup) : nullptr;
    KpGScene* scene = group ? group->kpgscene() : nullptr;
    if (!scene) {
        qDebug() << "KpFlashPreviewWidget::renderPageGroup --- no page group" << pageGroup;
        return false;
    }
    const QList<KpPage*> pageList = scene->pageList();
    if (page < -1 || page >= pageList.size()) {
        qDebug() << "KpFlashPreviewWidget::renderPageGroup --- page group" << pageGroup
                 << "has no page" << page;
        return false;
    }

    // The cleared selection and the pixmap quality stay as set here, whereas the printing flag and
    // the current page are put back after drawing.
    scene->clearSelection();
    scene->setPixmapQuality(pixmapQuality);
    const bool wasPrinting = scene->myIsPrinting;
    const int previousPageID = scene->myCurrentPageID;
    scene->myIsPrinting = !showEditHints;
    const QRectF source = page == -1 ? group->rect() : QRectF(*pageList.at(page));
    if (page != -1)
        scene->myCurrentPageID = pageList.at(page)->ID();

    QSize size = source.size().toSize();
    // The page is fitted into the limits, enlarged if need be: 400 x 200 within 800 x 800 becomes
    // 800 x 400.
    size.scale(qMax(1, maxWidth), qMax(1, maxHeight), Qt::KeepAspectRatio);
    // A very flat page can round to no height, as 1000 x 1 within 100 x 100 gives 100 x 0;
    // expandedTo() makes that 100 x 1, because an image without height cannot be painted on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        scene->render(&painter, QRectF(image.rect()), source, Qt::KeepAspectRatio);
    }
    // The scene is restored before the file is written, so a failed save does not leave it in
    // printing mode.
    scene->myIsPrinting = wasPrinting;
    scene->myCurrentPageID = previousPageID;

    if (!KpPLUGIN::writeWholeImage(path, image, nullptr, quality)) {
        qDebug().noquote() << "Saving " + path + " failed";
        return false;
    }
    caption = group->displayRole(pageGroup, myProduct->pageGroupList().size(),
                                 myProduct->coverType());
    pages = pageList.size();
    return true;
}

// Draws without edit hints into the given folder, so number 3 becomes flash_3.jpg, and returns the
// full path, or an empty string when drawing or saving failed. The caption and page count are not
// passed on.
QString KpFlashPreviewWidget::createSinglePageForPreview(int pageGroup, int page, int maxWidth,
                                                         int maxHeight, int number, QDir folder)
{
    const QString path = QDir::cleanPath(
        folder.absoluteFilePath(QStringLiteral("flash_%1.jpg").arg(number)));
    QString caption;
    int pages = 0;
    if (!renderPageGroup(pageGroup, page, -1, maxWidth, maxHeight, 2, false, path, caption,
                         pages))
        return QString();
    return path;
}

QDir KpFlashPreviewWidget::provideFlashPreviewTargetDir()
{
    if (myTemporaryRoot)
        QDir().mkpath(myWorkingDir.absolutePath());
    return myWorkingDir;
}

void KpFlashPreviewWidget::copyDirRecursive(QDir source, QDir target)
{
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // isDir() follows links, so they are sorted out first; a link to a parent folder would
        // otherwise make the recursion go round in circles.
        if (entry.isSymLink()) {
            qDebug().noquote() << "KpFlashPreviewWidget::copyDirRecursive --- link not copied:"
                               << entry.absoluteFilePath();
            continue;
        }
        const QString to = target.absoluteFilePath(entry.fileName());
        if (entry.isDir()) {
            target.mkdir(entry.fileName());
            copyDirRecursive(QDir(entry.absoluteFilePath()), QDir(to));
        } else {
            QFile::copy(entry.absoluteFilePath(), to); // an existing file stays
        }
    }
}

// Removes an entry only when it lies inside the temporary folder. The temporary folder itself is
// refused because its parent is outside, and so are a path ending in a slash, which has no file
// name, and one whose parent folder doesn't exist, which resolves to an empty string.
bool KpFlashPreviewWidget::removeDir(const QString& path)
{
    const QString root =
        myTemporaryRoot ? QFileInfo(myTemporaryRoot->path()).canonicalFilePath() : QString();
    const QFileInfo info(path);
    // The entry itself may be a link: compare the folder it lies in, not its target.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // Built from the resolved parent plus the bare name, so links on the way are followed before
    // the comparison while the last part stays unresolved.
    const QString place = folder + QLatin1Char('/') + info.fileName();
    if (root.isEmpty() || folder.isEmpty() || info.fileName().isEmpty() ||
        !(folder == root || isBelow(folder, root)) || !isBelow(place, root)) {
        qDebug().noquote() << QStringLiteral("path '%1' does not look valid, do not remove")
                                  .arg(path);
        return false;
    }
    // A link to a folder also answers true to isDir(), so it is tested as a link first and only
    // the link goes, not the folder's content.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(place);
    return QDir(place).removeRecursively();
}

void KpFlashPreviewWidget::showInLocalBrowser()
{
    const QUrl url = pageUrl();
    // The URL is empty without a temporary folder; the opener is then not called and only the
    // warning appears.
    if (url.isEmpty() || !KpUrlOpener::open(url))
        qWarning().noquote() << "KpFlashPreviewWidget::showInLocalBrowser --- WARNING: the "
                                "browser did not open"
                             << url.toString();
}

} // namespace fun_040904
