#ifndef KPOPENGLWIDGET_H
#define KPOPENGLWIDGET_H

// The GL view of the 3D card preview: one two-sided textured card per panel, turning about the
// horizontal axis. It animates from its construction for 15 s; the rotation can also be set
// directly (the view's slider) or stepped with the arrow keys. Needs a compatibility-profile
// context (display lists, fixed-function lighting).

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtOpenGLWidgets/QOpenGLWidget>

class QOpenGLFunctions_2_1;
class QOpenGLTexture;

namespace fun_040904 {

class KpOpenGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit KpOpenGLWidget(QWidget* parent = nullptr);
    ~KpOpenGLWidget() override;

    // Replaces the cards: card i shows fronts[i] and, on its back, backs[n - 1 - i].
    void setImages(QList<QImage> fronts, QList<QImage> backs);
    // A new card, kept and freed by the widget; its display list, 0 without a usable context.
    unsigned long makeCard(const QImage& front, const QImage& back);
    void drawCard(unsigned long list, double x, double y, double z, double angle);

    int rotation() const { return myRotation; }
    int cardCount() const { return myCards.size(); }
    bool isAnimating() const { return myAnimationTimer.isActive(); }
    // The centred square the cards are drawn into, for a widget of width × height.
    static QRect viewportFor(int width, int height);

public slots:
    void startAnimation();
    void stopAnimation();
    void toggleAnimation();
    void advance();
    void retreat();
    void setRot(int rotation);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Card
    {
        unsigned long list = 0;
        QOpenGLTexture* front = nullptr;
        QOpenGLTexture* back = nullptr;
    };
    // Frees the display lists and textures (makes the context current when there is one).
    void releaseCards();
    QOpenGLTexture* makeTexture(const QImage& image);
    // Builds a card in the current context.
    Card buildCard(const QImage& front, const QImage& back);
    // The square viewport and the projection; the widget sets a viewport of its whole size
    // before every paint.
    void applyViewport();

    QList<Card> myCards;
    // The pictures of the cards, kept until a context can build them (before the first show).
    QList<QImage> myFronts;
    QList<QImage> myBacks;
    bool myCardsPending = false;
    QTimer myAnimationTimer;
    QTimer myStopTimer;
    int myRotation = 0;
    QOpenGLFunctions_2_1* myGl = nullptr;
};

} // namespace fun_040904

#endif // KPOPENGLWIDGET_H
