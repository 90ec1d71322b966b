#include "KpGSceneDragDropEvent.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"

namespace fun_040904 {

namespace {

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

std::shared_ptr<KpDropActionSource>& installedSource()
{
    static std::shared_ptr<KpDropActionSource> source;
    return source;
}

bool isBelow(const QString& canonicalPath, const QString& root)
{
    if (root.isEmpty())
        return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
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
    if (!KpProductPluginFactory::exists() || !KpProductPluginFactory::instance()->layoutWidget()) {
        qWarning("KpGSceneDragDropEvent::setDefaultDropAction WARN no layoutwidget; abort...");
        return;
    }
    // TODO(editor/browsing): the current drop action of the editor widget's browser panel of
    // that kind goes into "kp-resource/dropaction".
    qWarning().noquote() << "KpGSceneDragDropEvent::setDefaultDropAction WARN no browser of type "
                         << kind << "; abort...";
}

bool KpGSceneDragDropEvent::isFromThisProcess() const
{
    if (!myEvent)
        return myMimeData != nullptr;
    return myEvent->source() != nullptr;
}

bool KpGSceneDragDropEvent::isAllowedResourceFolder(const QString& path)
{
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
    if (std::shared_ptr<KpDropActionSource> source = installedSource())
        return source->concreteDropAction(event, scene);
    const QMimeData* data = event ? event->mimeData() : nullptr;
    const QString format = QStringLiteral("kp-resource/dropaction");
    if (!data || !data->hasFormat(format)) {
        // TODO(editor/browsing): the first possible drop action of the drag's browser type.
        qWarning("KpDropActionSource::dropAction --- WARNING: the drop carries no drop action.");
        return 0;
    }
    const int action = actionOfName(data->data(format));
    if (action == 1) {
        // TODO(editor/browsing): KpBrowserResource::concreteDropAction asks the user.
        qWarning("KpDropActionSource::dropAction --- WARNING: asking for the drop action is not "
                 "available in this build.");
        return 0;
    }
    return action;
}

} // namespace fun_040904
