#ifndef KPGSCENEDRAGDROPEVENT_H
#define KPGSCENEDRAGDROPEVENT_H

// A drop in scene coordinates: either Qt's drop event (kept, not owned) or one the program
// builds from a point, a resource folder and a resource kind, so that resources can be applied
// without dragging.
//
// Resource drops carry "kp-resource/<kind>" with the folder path. Only drags that started in
// this program (or drops it built itself) and folders inside the data root or the plug-in's
// resources count: resourceFolder() answers empty for anything else.

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <memory>

class QGraphicsSceneDragDropEvent;
class QMimeData;

namespace fun_040904 {

class KpGScene;

class KpGSceneDragDropEvent
{
public:
    explicit KpGSceneDragDropEvent(QGraphicsSceneDragDropEvent* event);
    KpGSceneDragDropEvent(const QPointF& point, const QString& path, const QString& kind);
    virtual ~KpGSceneDragDropEvent();

    QPointF scenePos() const;
    const QMimeData* mimeData() const;
    QGraphicsSceneDragDropEvent* event() const { return myEvent; }
    // Adds the current drop action of the editor's browser of that kind.
    void setDefaultDropAction(const QString& kind);

    // The drag started in this program, or the program built the drop.
    bool isFromThisProcess() const;
    // The canonical resource folder of "kp-resource/<kind>" when the drop may name it; empty
    // (with a warning) for a foreign drag or a folder outside the allowed roots.
    QString resourceFolder(const QString& kind) const;
    static bool isAllowedResourceFolder(const QString& path);

private:
    QGraphicsSceneDragDropEvent* myEvent = nullptr;
    QMimeData* myMimeData = nullptr;
    QPointF* myScenePos = nullptr;
};

// Decides the drop action of a resource drop (the action the drag carries, or the user's
// choice when it asks): by default the resource browsers' concreteDropAction; tests install
// a source of fixed answers.
class KpDropActionSource
{
public:
    virtual ~KpDropActionSource() {}
    virtual int concreteDropAction(KpGSceneDragDropEvent* event, KpGScene* scene) = 0;

    // Through the installed source, else the default.
    static int dropAction(KpGSceneDragDropEvent* event, KpGScene* scene);
    // Installs a source (null: the default again); answers the previous one.
    static std::shared_ptr<KpDropActionSource> install(std::shared_ptr<KpDropActionSource> source);
    // The action of a MIME name ("Item", "AllSimilarItems", ...); the empty name is 12, an
    // unknown one 0.
    static int actionOfName(const QByteArray& name);
    static QByteArray nameOfAction(int action);
};

} // namespace fun_040904

#endif // KPGSCENEDRAGDROPEVENT_H
