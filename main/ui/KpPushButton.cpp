#include "KpPushButton.h"

#include <QEnterEvent>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

namespace {
// The one look of every icon button, whatever the desktop style is.
QStyle* buttonStyle()
{
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}
} // namespace

KpPushButton::KpPushButton(QIcon* icon, QWidget* parent, const char* name)
    : QPushButton(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (QStyle* style = buttonStyle())
        setStyle(style);
    setDefault(false);
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
    if (icon) {
        normalIcon = *icon;
        // The Active picture of the set is shown while the mouse is over the button.
        const QList<QSize> sizes = icon->availableSizes(QIcon::Active);
        if (!sizes.isEmpty())
            hoverIcon = QIcon(icon->pixmap(sizes.first(), QIcon::Active));
        setIcon(normalIcon);
        // The natural size of the normal picture, at most 1000 x 1000.
        setIconSize(icon->actualSize(QSize(1000, 1000), QIcon::Normal, QIcon::Off));
    }
    setFlat(true);
}

void KpPushButton::enterEvent(QEnterEvent* e)
{
    if (!hoverIcon.isNull())
        setIcon(hoverIcon);
    emit entered(objectName());
    QPushButton::enterEvent(e);
}

void KpPushButton::leaveEvent(QEvent* e)
{
    if (!hoverIcon.isNull())
        setIcon(normalIcon);
    QPushButton::leaveEvent(e);
}

KpPlainPushButton::KpPlainPushButton(const QString& text, QWidget* parent, const char* name)
    : QPushButton(text, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void KpPlainPushButton::enterEvent(QEnterEvent* e)
{
    emit entered(objectName());
    QPushButton::enterEvent(e);
}
