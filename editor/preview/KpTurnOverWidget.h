#ifndef KPTURNOVERWIDGET_H
#define KPTURNOVERWIDGET_H

// The page-turn view of the editor's preview: shows the current page group as a picture and
// animates the change to the next or previous one, as a page turn (a moving edge with a
// curled flap uncovers the new spread) between page groups of one layout type, or as a flip
// (the picture shrinks to its centre line and the new one grows out of it) when the layout
// type changes. When the animation ends it tells the editor widget to turn.
//
// The editor widget (its parent) calls setCurrentScene and then createPreview after every
// change of the current page group; the pictures of the neighbours are kept, so one turn
// renders only the new neighbour.

#include <QtCore/QElapsedTimer>
#include <QtCore/QRectF>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace fun_040904 {

class KpGScene;
class KpLayoutWidget;

class KpTurnOverWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Idle = 0, TurnBack = 1, TurnForward = 2, FlipBack = 3, FlipForward = 4 };

    explicit KpTurnOverWidget(QWidget* parent);
    ~KpTurnOverWidget() override;

    // Moves the picture cache to the page group with this number (counted from 1).
    void setCurrentScene(int number);
    // Makes the pictures that are missing, at the widget's size.
    void createPreview();
    // Makes only the current picture when it is missing, so that the spread shown can be
    // drawn before its neighbours are made.
    void createCurrentPicture();
    // The horizontal limits of the running animation.
    int minX() const;
    int maxX() const;
    // r mapped by the scaling and move that carry source onto target.
    static QRectF calculateMappedRect(const QRectF& source, const QRectF& target,
                                      const QRectF& r);

    // The state, for the editor widget and tests.
    int mode() const { return myMode; }
    int position() const { return myPosition; }
    int step() const { return myStep; }
    int currentNumber() const { return myCurrentNumber; }
    int frames() const { return myFrames; }
    int frameInterval() const { return myTimer.interval(); }
    bool isRunning() const { return myTimer.isActive(); }
    const QPixmap& currentPicture() const { return myCurrent.picture; }
    const QPixmap& previousPicture() const { return myPrevious.picture; }
    const QPixmap& nextPicture() const { return myNext.picture; }
    QRectF currentPictureRect() const { return myCurrent.pictureRect; }
    QRectF currentPageGroupRect() const { return myCurrent.pageGroupRect; }

    // Frames per animation (one step is this part of the width crossed; a narrow view needs
    // up to twice as many, at least one pixel a frame) and the longest an animation may run,
    // in milliseconds (four times the usual half second): a turn whose frames come late is
    // then drawn at its end at once.
    static const int divider = 30;
    static const int maxDuration = 2000;

public slots:
    void changeScene(bool forward = true);
    virtual void pageUp();
    virtual void pageDown();
    void timerElapsed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One picture of the cache: where it is drawn, where its page group's scene lies (both in
    // widget coordinates), and whether it was made as a current picture (with the rendering
    // optimisation) and may become the current one again.
    struct Slot
    {
        QPixmap picture;
        QRectF pictureRect;
        QRectF pageGroupRect;
        bool reusable = false;
        QSize madeFor; // the widget's size when the picture was made
    };
    // Renders a scene into a picture of the widget's size; false when there is none.
    bool makePicture(KpGScene* scene, bool optimize, Slot& slot);
    // One page group on: the current picture moves behind, the one ahead becomes current
    // when it may.
    void shiftCache(Slot& behind, Slot& ahead);
    void start(int mode, int step, int position);
    void advance();
    void paintTurn(QPainter& painter);
    void paintFlip(QPainter& painter);
    char layoutTypeOf(KpGScene* scene) const;

    int myPosition = 0;
    QTimer myTimer;
    QElapsedTimer myClock;
    int myStep = 0;
    int myCurrentNumber = -1;
    KpLayoutWidget* myEditorWidget = nullptr;
    int myMode = Idle;
    char myLayoutType = 0;
    Slot myCurrent, myPrevious, myNext;
    int myFrames = 0;
    // Set while changeScene tells the editor to turn; a turn asked for meanwhile waits in
    // myWaitingTurn (TurnForward or TurnBack) until the editor has turned.
    bool myTellingEditor = false;
    int myWaitingTurn = Idle;
};

} // namespace fun_040904

#endif // KPTURNOVERWIDGET_H
