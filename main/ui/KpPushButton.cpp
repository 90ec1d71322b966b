#include "KpPushButton.h"

#include <QEnterEvent>
#include <QIcon>

KpPushButton::KpPushButton(QIcon* icon, QWidget* parent, const char* name)
    : QPushButton(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (icon) {
        normalIcon = *icon;
        // The Active picture of the set is shown while the mouse is over the button.
        const QList<QSize> sizes = icon->availableSizes(QIcon::Active);
        if (!sizes.isEmpty())
            hoverIcon = QIcon(icon->pixmap(sizes.first(), QIcon::Active));
        setIcon(normalIcon);
        const QList<QSize> normalSizes = icon->availableSizes(QIcon::Normal);
        if (!normalSizes.isEmpty())
            setIconSize(normalSizes.first());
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
