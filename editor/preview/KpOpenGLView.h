#ifndef KPOPENGLVIEW_H
#define KPOPENGLVIEW_H

// The 3D preview of a folded card: the product's first page group is the front of the sheet,
// its second the back. The view renders both, cuts them into the card's panels along the
// folds of the product property "folds" and shows them turning in a GL widget; a slider turns
// them by hand, a click starts or stops the animation. Many changes of the product in a row
// lead to one refresh.

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QSlider;

namespace fun_040904 {

class KpComplexProduct;
class KpOpenGLWidget;

class KpOpenGLView : public QWidget
{
    Q_OBJECT

public:
    explicit KpOpenGLView(QWidget* parent = nullptr);
    ~KpOpenGLView() override;

    virtual void setComplexProduct(KpComplexProduct* product);

    // The rendering of the product's page group at index; null when there is none.
    QImage cardImage(int index);
    QImage frontImage() { return cardImage(0); }
    QImage backImage() { return cardImage(1); }

    KpOpenGLWidget* glWidget() const { return myGLWidget; }
    QSlider* slider() const { return mySlider; }
    bool refreshPending() const { return myRefreshPending; }
    int refreshCount() const { return myRefreshCount; }

public slots:
    void requestRefresh();
    void refresh();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KpOpenGLWidget* myGLWidget;
    QHBoxLayout* myLayout;
    QSlider* mySlider;
    bool myRefreshPending = true;
    QEvent::Type myRefreshEventType;
    KpComplexProduct* myProduct = nullptr;
    int myRefreshCount = 0;
};

} // namespace fun_040904

#endif // KPOPENGLVIEW_H
