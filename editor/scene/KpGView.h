#ifndef KPGVIEW_H
#define KPGVIEW_H

#include <QtWidgets/QGraphicsView>

class QGraphicsSceneMouseEvent;

namespace fun_040904 {

class KpGIBase;
class KpGScene;
class KpGViewPrivate;
class KpTouchEvent;

// The editor's graphics view. It opens an item's context menu when its scene reports a right
// click received by this view, and shows the touch-mode location alert: a red flash, then a
// note sliding up at the bottom-right corner for three seconds.
class KpGView : public QGraphicsView
{
    Q_OBJECT

public:
    enum AlertState { AlertOff = 0, AlertFlash = 1, AlertSlideIn = 2, AlertShow = 3,
                      AlertSlideOut = 4 };

    explicit KpGView(QWidget* parent = nullptr);
    ~KpGView() override;

    KpGScene* kpgscene() const;
    virtual bool setKpgscene(KpGScene* scene);

    AlertState alertState() const;
    QWidget* alertWidget() const;
    // Runs the alert's pending timer step at once (tests drive the alert without waiting).
    void advanceAlert();

public slots:
    bool showContextDialog(KpGIBase* item, QGraphicsSceneMouseEvent* event);
    void showTouchLocationAlert(KpGIBase* item);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    virtual void touchEvent(KpTouchEvent* event);

private:
    friend class KpGViewPrivate;
    KpGViewPrivate* d;
};

} // namespace fun_040904

#endif // KPGVIEW_H
