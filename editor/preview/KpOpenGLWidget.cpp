/*
 * Draws textured cards through OpenGL 2.1 display lists and turns them by a step counter.
 * setImages stores the pictures and builds the cards at once if the context is ready, otherwise it
 * leaves them to the first paintGL. The timer, the keys and setRot change only myRotation and ask
 * for a repaint; paintGL derives the angles from it. All GL work depends on myGl, which
 * initializeGL sets, and on a current context.
 */
#include "KpOpenGLWidget.h"

#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>
#include <QtGui/QSurfaceFormat>
#include <QtOpenGL/QOpenGLFunctions_2_1>
#include <QtOpenGL/QOpenGLTexture>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

namespace fun_040904 {

namespace {

const int animationIntervalMs = 1;
const int animationLengthMs = 15000;

} // namespace

KpOpenGLWidget::KpOpenGLWidget(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    // The format has to be set before the widget creates its context at first show; later it would
    // have no effect.
    setFormat(format);
    setStyleSheet(QString());
    myAnimationTimer.setInterval(animationIntervalMs);
    connect(&myAnimationTimer, &QTimer::timeout, this, &KpOpenGLWidget::advance);
    myStopTimer.setSingleShot(true);
    myStopTimer.setInterval(animationLengthMs);
    connect(&myStopTimer, &QTimer::timeout, this, &KpOpenGLWidget::stopAnimation);
    startAnimation();
}

KpOpenGLWidget::~KpOpenGLWidget()
{
    releaseCards();
}

void KpOpenGLWidget::startAnimation()
{
    myAnimationTimer.start();
    // Starting a running timer restarts it, so each start grants the full 15 s even if an earlier
    // stop left this timer counting.
    myStopTimer.start();
}

void KpOpenGLWidget::stopAnimation()
{
    myAnimationTimer.stop();
}

void KpOpenGLWidget::toggleAnimation()
{
    if (myAnimationTimer.isActive())
        stopAnimation();
    else
        startAnimation();
}

void KpOpenGLWidget::advance()
{
    ++myRotation;
    update();
}

void KpOpenGLWidget::retreat()
{
    --myRotation;
    update();
}

void KpOpenGLWidget::setRot(int rotation)
{
    // A running animation is not stopped; it counts on from the new value.
    myRotation = rotation;
    update();
}

void KpOpenGLWidget::keyPressEvent(QKeyEvent* event)
{
    qDebug() << "Keypress " << event->key();
    if (event->key() == Qt::Key_Up) {
        advance();
        event->accept();
    } else if (event->key() == Qt::Key_Down) {
        retreat();
        event->accept();
    }
}

// ---- cards ------------------------------------------------------------------------------------------

void KpOpenGLWidget::releaseCards()
{
    // With no cards there is nothing to free, so the context is left alone.
    if (myCards.isEmpty())
        return;
    const bool current = context() && context()->isValid();
    if (current)
        makeCurrent();
    for (const Card& card : myCards) {
        if (current && myGl && card.list)
            myGl->glDeleteLists(GLuint(card.list), 1);
        // Textures are destroyed in the context they were made in; without one they are
        // only forgotten (their context is gone with them).
        delete card.front;
        delete card.back;
    }
    myCards.clear();
    if (current)
        doneCurrent();
}

void KpOpenGLWidget::setImages(QList<QImage> fronts, QList<QImage> backs)
{
    // The old lists and textures go first, while their Card entries still hold the only record of
    // them.
    releaseCards();
    myFronts = fronts;
    myBacks = backs;
    const int n = fronts.size();
    for (int i = 0; i < n; ++i) {
        // Seen from behind, the panels run in the opposite order. With three panels card 0 gets
        // back 2, card 1 back 1 and card 2 back 0; with only two backs, card 0 gets a null picture
        // and so no back texture.
        const QImage back = n - 1 - i < backs.size() ? backs.at(n - 1 - i) : QImage();
        makeCard(fronts.at(i), back);
    }
    // Without a context yet (the view was not shown), the first paint builds them.
    myCardsPending = n > 0 && !(context() && context()->isValid() && myGl);
    update();
}

QOpenGLTexture* KpOpenGLWidget::makeTexture(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // Pictures run top-down, textures bottom-up.
    auto* texture = new QOpenGLTexture(
        image.convertToFormat(QImage::Format_RGBA8888).mirrored());
    // Plain linear filtering reads no mipmap levels when the card is drawn smaller than its
    // picture.
    texture->setMinificationFilter(QOpenGLTexture::Linear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    return texture;
}

unsigned long KpOpenGLWidget::makeCard(const QImage& front, const QImage& back)
{
    if (!context() || !context()->isValid() || !myGl) {
        // An empty entry keeps cardCount() right until paintGL builds the real card; its list 0 is
        // skipped by drawCard and releaseCards.
        myCards.append(Card());
        return 0;
    }
    makeCurrent();
    const Card card = buildCard(front, back);
    doneCurrent();
    myCards.append(card);
    return card.list;
}

// Needs the context current and leaves it so. That is why paintGL calls this directly: makeCard
// would end with doneCurrent in the middle of painting.
KpOpenGLWidget::Card KpOpenGLWidget::buildCard(const QImage& front, const QImage& back)
{
    Card card;
    card.list = myGl->glGenLists(1);
    // Both textures are made before glNewList, so that their upload is carried out now and not
    // recorded into the list. The list refers to them by id, so they must live as long as it does.
    card.front = makeTexture(front);
    card.back = makeTexture(back);
    // Half the card's size in GL units: a front of 200 × 300 pixels gives a = 2 and b = 3, a card
    // of 4 × 6 units. The back takes the same size, whatever its own picture measures.
    const double a = front.width() / 100.0;
    const double b = front.height() / 100.0;

    myGl->glNewList(GLuint(card.list), GL_COMPILE);
    myGl->glEnable(GL_TEXTURE_2D);
    // Culling hides the quad facing away. The front's corners run counter-clockwise seen from +z,
    // the back's counter-clockwise seen from -z, so one side shows at a time; changing the corner
    // order would make a side vanish.
    myGl->glEnable(GL_CULL_FACE);
    myGl->glBindTexture(GL_TEXTURE_2D, card.front ? card.front->textureId() : 0);
    myGl->glBegin(GL_QUADS);
    myGl->glTexCoord2d(0, 0);
    myGl->glVertex3d(-a, -b, 0);
    myGl->glTexCoord2d(1, 0);
    myGl->glVertex3d(a, -b, 0);
    myGl->glTexCoord2d(1, 1);
    myGl->glVertex3d(a, b, 0);
    myGl->glTexCoord2d(0, 1);
    myGl->glVertex3d(-a, b, 0);
    myGl->glEnd();
    myGl->glBindTexture(GL_TEXTURE_2D, card.back ? card.back->textureId() : 0);
    myGl->glBegin(GL_QUADS);
    // The left edge of the back picture lies at +a, which is on the left for someone looking from
    // behind, so the picture is not mirrored.
    myGl->glTexCoord2d(0, 0);
    myGl->glVertex3d(a, -b, 0);
    myGl->glTexCoord2d(1, 0);
    myGl->glVertex3d(-a, -b, 0);
    myGl->glTexCoord2d(1, 1);
    myGl->glVertex3d(-a, b, 0);
    myGl->glTexCoord2d(0, 1);
    myGl->glVertex3d(a, b, 0);
    myGl->glEnd();
    myGl->glEndList();
    return card;
}

void KpOpenGLWidget::drawCard(unsigned long list, double x, double y, double z, double angle)
{
    if (!myGl || !list)
        return;
    myGl->glPushMatrix();
    // GL applies the last transformation first: the card turns about its own horizontal axis and
    // is then moved to its place.
    myGl->glTranslated(x, y, z);
    myGl->glRotated(angle, 1.0, 0.0, 0.0);
    myGl->glCallList(GLuint(list));
    myGl->glPopMatrix();
}

// ---- GL -----------------------------------------------------------------------------------------------

QRect KpOpenGLWidget::viewportFor(int width, int height)
{
    // For 800 × 500 the side is 500 and the square starts at (150, 0).
    const int side = qMin(width, height);
    return QRect((width - side) / 2, (height - side) / 2, side, side);
}

void KpOpenGLWidget::initializeGL()
{
    myGl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
    if (!myGl || !myGl->initializeOpenGLFunctions()) {
        qWarning("KpOpenGLWidget::initializeGL --- WARNING: no compatibility-profile OpenGL; "
                 "the card preview stays empty.");
        // A null myGl is the mark the other methods test before doing any GL work.
        myGl = nullptr;
        return;
    }
    const GLfloat ambient[] = {1.0f, 1.0f, 1.0f, 1.0f};
    myGl->glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    myGl->glEnable(GL_LIGHTING);
    myGl->glEnable(GL_LIGHT0);
    myGl->glEnable(GL_DEPTH_TEST);
    myGl->glClearColor(0, 0, 0, 0);
}

void KpOpenGLWidget::applyViewport()
{
    // The viewport counts device pixels: a 400 × 400 widget at ratio 2 needs 800 × 800.
    const double ratio = devicePixelRatioF();
    const QRect viewport = viewportFor(int(width() * ratio), int(height() * ratio));
    myGl->glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
    myGl->glMatrixMode(GL_PROJECTION);
    myGl->glLoadIdentity();
    // With the near plane at 5 and the cards moved 10 away, the visible range at their centre is
    // ±1 * 10 / 5 = ±2 units, so a front 200 pixels wide just fills the width.
    myGl->glFrustum(-1, 1, -1, 1, 5, 60);
    myGl->glMatrixMode(GL_MODELVIEW);
    myGl->glLoadIdentity();
    myGl->glTranslated(0, 0, -10);
}

void KpOpenGLWidget::resizeGL(int, int)
{
    if (myGl)
        applyViewport();
}

void KpOpenGLWidget::paintGL()
{
    if (!myGl)
        return;
    // Cards set before the context existed are built at the first paint.
    if (myCardsPending) {
        myCardsPending = false;
        // Drops the empty entries makeCard left while there was no usable context.
        myCards.clear();
        const int n = myFronts.size();
        for (int i = 0; i < n; ++i) {
            const QImage back = n - 1 - i < myBacks.size() ? myBacks.at(n - 1 - i) : QImage();
            myCards.append(buildCard(myFronts.at(i), back));
        }
    }
    applyViewport();
    myGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    myGl->glPushMatrix();
    // The two cards turn at different speeds: at rotation 720 the first stands at 45 degrees, the
    // second at 60.
    if (myCards.size() > 0)
        drawCard(myCards.at(0).list, 0, 0, 0, myRotation * 0.0625);
    if (myCards.size() > 1)
        drawCard(myCards.at(1).list, 1, 0, 0, myRotation / 12.0);
    myGl->glPopMatrix();
}

} // namespace fun_040904
