/*
 * Paints a banner from up to three pictures behind a centred button panel and keeps it in step
 * with the product line. The constructor loads the pictures first, because they decide the
 * widget's size, and then builds the panel. When the cart reports another product line, the
 * pictures are loaded again and the widget repaints. The widget owns the three pictures, and each
 * may be null, which the painting allows for.
 */
#include "KpHeaderWidget.h"

#include "KpConfig.h"
#include "KpOrder.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

KpHeaderWidget::KpHeaderWidget(QWidget* parent, Qt::WindowFlags f)
    : KpControllerWidget(parent, f)
{
    setObjectName(QStringLiteral("topBannerSpacer"));
    loadPixmaps();

    // One picture sets the size, the left one by preference. Without a picture the height stays
    // unlimited, since a maximum of 0 would hide the panel.
    const QPixmap* first = topBannerLeft ? topBannerLeft : topBannerRight ? topBannerRight : topBannerSpacer;
    const QSize size = first ? first->size() : QSize(0, 0);
    setMinimumSize(size);
    if (size.height() != 0)
        setMaximumHeight(size.height());

    QVBoxLayout* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addStretch(10);
    if (QBoxLayout* panel = setContent(QStringLiteral("header")))
        box->addLayout(panel, 0);
    box->addStretch(10);

    // The cart tells when the product line changes (the new line is in the user settings by
    // then).
    KpOrder* cart = KpOrder::instance();
    if (cart && cart->metaObject()->indexOfSignal("productLineChanged(QString)") >= 0)
        connect(cart, SIGNAL(productLineChanged(QString)), this, SLOT(productLineChanged(QString)));
}

KpHeaderWidget::~KpHeaderWidget()
{
    delete topBannerLeft;
    delete topBannerSpacer;
    delete topBannerRight;
}

bool KpHeaderWidget::isUsableProductLine(const QString& productLine)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return word.match(productLine).hasMatch();
}

QPixmap* KpHeaderWidget::loadPixmap(const QString& name)
{
    const QString productLine = KpConfig::instance()->productLine();
    if (!productLine.isEmpty()) {
        if (isUsableProductLine(productLine)) {
            // For the product line "pro", top_banner_left is looked up as
            // keyaccount/top_banner_left_pro.jpg; when that gives no picture, the plain
            // keyaccount/top_banner_left.jpg below is used.
            if (QPixmap* picture = loadPicture(QStringLiteral("keyaccount/%1_%2.jpg").arg(name, productLine)))
                return picture;
        } else {
            qWarning() << "KpHeaderWidget::loadPixmap --- WARNING: product line not usable in a file name:"
                       << productLine;
        }
    }
    return loadPicture(QStringLiteral("keyaccount/%1.jpg").arg(name));
}

void KpHeaderWidget::loadPixmaps()
{
    delete topBannerLeft;
    topBannerLeft = loadPixmap(QStringLiteral("top_banner_left"));
    delete topBannerSpacer;
    topBannerSpacer = loadPixmap(QStringLiteral("top_banner_spacer"));
    delete topBannerRight;
    topBannerRight = loadPixmap(QStringLiteral("top_banner_right"));
}

// The argument is ignored: loadPixmap() reads the product line from KpConfig, so the setting must
// be stored before the signal is sent.
void KpHeaderWidget::productLineChanged(QString)
{
    loadPixmaps();
    update();
}

void KpHeaderWidget::paintEvent(QPaintEvent* e)
{
    {
        // The painter lives in its own block so that it has ended before the base class handles
        // the event; a widget takes only one active painter at a time.
        QPainter painter(this);
        const int w = width();
        int spacerLeft = 0;
        int spacerRight = w;
        if (topBannerLeft) {
            painter.drawPixmap(0, 0, *topBannerLeft);
            spacerLeft = topBannerLeft->width();
        }
        if (topBannerRight) {
            painter.drawPixmap(w - topBannerRight->width(), 0, *topBannerRight);
            spacerRight = w - topBannerRight->width();
        }
        // The middle picture is stretched over the gap: at a width of 1000 with sides of 200 and
        // 300 it covers 200 to 700. When the sides meet or overlap it is left out.
        if (topBannerSpacer && spacerRight > spacerLeft)
            painter.drawPixmap(QRect(spacerLeft, 0, spacerRight - spacerLeft, height()), *topBannerSpacer);
    }
    QWidget::paintEvent(e);
}
