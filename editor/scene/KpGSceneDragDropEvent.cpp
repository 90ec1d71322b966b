/*
 * Gives the scene one way to read a drop, whether Qt delivered it or the program built it, and
 * settles which action the drop stands for. The constructor fixes the origin: position and data
 * come from the wrapped Qt event, or else from two objects owned here. resourceFolder() checks the
 * format, then where the drag started, then the folder, and answers a canonical path or an empty
 * string. Separately, KpDropActionSource maps names to numbers by their place in one table and
 * passes dropAction() to an installed process-wide source or to the resource browsers.
 */
#include "KpGSceneDragDropEvent.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

#include "KpBrowserResource.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

namespace {

// The index is the action number, so "Item" is 8 and "AllNonBackGroundImages" is 11. Names are
// matched by exact spelling, so reordering or respelling an entry changes what a drag's name
// means.
const char* const actionNames[] = {"",
                                   "AskUser",
                                   "SinglePage",
                                   "AllSingePages",
                                   "PageGroup",
                                   "AllPageGroups",
                                   "SinglePageOrPageGroup",
                                   "AllSimilarPagesOrPagegroups",
                                   "Item",
                                   "AllSimilarItems",
                                   "Image",
                                   "AllNonBackGroundImages"};
const int actionCount = int(sizeof(actionNames) / sizeof(actionNames[0]));

// Returned by reference so that install() can replace the pointer itself; it stays null until a
// source is installed.
std::shared_ptr<KpDropActionSource>& installedSource()
{
    static std::shared_ptr<KpDropActionSource> source;
    return source;
}

// Expects canonicalPath to be resolved already, as only the root is resolved here. A root that
// does not exist resolves to an empty string and contains nothing.
bool isBelow(const QString& canonicalPath, const QString& root)
{
    if (root.isEmpty())
        return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    // The slash belongs to the prefix: with the root /data/res, /data/res/a matches but
    // /data/resources does not. The root itself does not count as below.
    return canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

KpGSceneDragDropEvent::KpGSceneDragDropEvent(QGraphicsSceneDragDropEvent* event) : myEvent(event)
{
}

KpGSceneDragDropEvent::KpGSceneDragDropEvent(const QPointF& point, const QString& path,
                                             const QString& kind)
    : myMimeData(new QMimeData), myScenePos(new QPointF(point))
{
    myMimeData->setData(QStringLiteral("kp-resource/") + kind, path.toUtf8());
    setDefaultDropAction(kind);
}

KpGSceneDragDropEvent::~KpGSceneDragDropEvent()
{
    delete myMimeData;
    delete myScenePos;
}

QPointF KpGSceneDragDropEvent::scenePos() const
{
    if (myEvent)
        return myEvent->scenePos();
    return myScenePos ? *myScenePos : QPointF();
}

const QMimeData* KpGSceneDragDropEvent::mimeData() const
{
    return myEvent ? myEvent->mimeData() : myMimeData;
}

void KpGSceneDragDropEvent::setDefaultDropAction(const QString& kind)
{
    KpLayoutWidget* widget =
        KpProductPluginFactory::exists() ? KpProductPluginFactory::instance()->layoutWidget() : nullptr;
    if (!widget) {
        qWarning("KpGSceneDragDropEvent::setDefaultDropAction WARN no layoutwidget; abort...");
        return;
    }
    const KpBrowserResource* browser =
        widget->browserOfType(KpTemplateModel::browserType(kind.toUtf8()));
    if (!browser || !browser->model()) {
        qWarning().noquote() << "KpGSceneDragDropEvent::setDefaultDropAction WARN no browser of type "
                             << kind << "; abort...";
        return;
    }
    // A wrapped Qt event leaves myMimeData null, so its own data is never altered; only a built
    // drop gains the action.
    if (myMimeData)
        myMimeData->setData(QStringLiteral("kp-resource/dropaction"),
                            KpTemplateModel::dropActionMimeData(browser->model()->currentDropAction()));
}

bool KpGSceneDragDropEvent::isFromThisProcess() const
{
    if (!myEvent)
        return myMimeData != nullptr;
    // Qt answers a null source when the drag began in another application.
    return myEvent->source() != nullptr;
}

bool KpGSceneDragDropEvent::isAllowedResourceFolder(const QString& path)
{
    // Resolving links and ".." first keeps a path such as root/../other from passing the prefix
    // test; a missing folder resolves to an empty string and is refused.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    if (KpProductPluginFactory::exists()) {
        KpProductPluginFactory* factory = KpProductPluginFactory::instance();
        if (factory->hasMainProgramWorkingDir() &&
            isBelow(canonical, factory->mainProgramWorkingDir().absolutePath()))
            return true;
    }
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    return host && isBelow(canonical, host->resourceDir(QString()));
}

QString KpGSceneDragDropEvent::resourceFolder(const QString& kind) const
{
    const QMimeData* data = mimeData();
    const QString format = QStringLiteral("kp-resource/") + kind;
    if (!data || !data->hasFormat(format))
        return QString();
    const QString path = QString::fromUtf8(data->data(format));
    if (!isFromThisProcess()) {
        qWarning().noquote() << "KpGSceneDragDropEvent::resourceFolder --- WARNING: ignored a "
                                "resource drag from another program:" << format;
        return QString();
    }
    if (!isAllowedResourceFolder(path)) {
        qWarning().noquote() << "KpGSceneDragDropEvent::resourceFolder --- WARNING: ignored a "
                                "resource folder outside the resources:" << path;
        return QString();
    }
    return QFileInfo(path).canonicalFilePath();
}

// ---- drop actions ------------------------------------------------------------------------------

int KpDropActionSource::actionOfName(const QByteArray& name)
{
    // 12 lies one past the last table index, so nameOfAction(12) gives the empty name back. An
    // unknown name yields 0, which also maps to the empty name and cannot be turned back.
    if (name.isEmpty())
        return 12;
    for (int action = 1; action < actionCount; ++action) {
        if (name == actionNames[action])
            return action;
    }
    return 0;
}

QByteArray KpDropActionSource::nameOfAction(int action)
{
    return action > 0 && action < actionCount ? QByteArray(actionNames[action]) : QByteArray();
}

std::shared_ptr<KpDropActionSource>
KpDropActionSource::install(std::shared_ptr<KpDropActionSource> source)
{
    std::shared_ptr<KpDropActionSource> previous = installedSource();
    installedSource() = std::move(source);
    return previous;
}

int KpDropActionSource::dropAction(KpGSceneDragDropEvent* event, KpGScene* scene)
{
    // The local copy keeps the source alive through the call, even if install() replaces it
    // meanwhile.
    if (std::shared_ptr<KpDropActionSource> source = installedSource())
        return source->concreteDropAction(event, scene);
    return KpBrowserResource::concreteDropAction(event, scene);
}

} // namespace fun_040904
