/*
 * Implements a text button that can be turned into a passive picture, and an icon button built on
 * it. The isImage flag is tested in the key, press and move handlers, which ignore the event so
 * that Qt offers it to the parent widget. The icon button keeps its own icon set and swaps what it
 * shows as the mouse enters and leaves.
 */
#include "KpPushButton.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>

namespace {
// The one look of every icon button, whatever the desktop style is; shared by all of them.
QStyle* buttonStyle()
{
    // Created on first use and null if Qt has no such style. setStyle() takes no ownership, so the
    // style outlives each button using it.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// KpPlainPushButton

KpPlainPushButton::KpPlainPushButton(QWidget* parent)
    : QPushButton(parent)
{
}

KpPlainPushButton::KpPlainPushButton(const QString& text, QWidget* parent, const char* name)
    : QPushButton(text, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void KpPlainPushButton::setNewIcon(QIcon*)
{
}

// Setting isImage directly would block the events but leave the focus policy unchanged.
void KpPlainPushButton::makeImage()
{
    isImage = true;
    setFocusPolicy(Qt::NoFocus);
}

void KpPlainPushButton::keyPressEvent(QKeyEvent* e)
{
    if (isImage) {
        e->ignore();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void KpPlainPushButton::keyReleaseEvent(QKeyEvent* e)
{
    if (isImage) {
        e->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(e);
}

bool KpPlainPushButton::event(QEvent* e)
{
    // A mnemonic of the text would click the picture as well.
    if (isImage && e->type() == QEvent::Shortcut)
        return true;
    return QPushButton::event(e);
}

// Without an accepted press the button is never down, so the base class's release handler does not
// click and needs no override.
void KpPlainPushButton::mousePressEvent(QMouseEvent* e)
{
    if (isImage) {
        e->ignore();
        return;
    }
    QPushButton::mousePressEvent(e);
}

void KpPlainPushButton::mouseMoveEvent(QMouseEvent* e)
{
    if (isImage) {
        e->ignore();
        return;
    }
    QPushButton::mouseMoveEvent(e);
}

void KpPlainPushButton::enterEvent(QEnterEvent* e)
{
    QPushButton::enterEvent(e);
    emit entered(objectName());
}

// ---------------------------------------------------------------------------------------------
// KpPushButton

KpPushButton::KpPushButton(QIcon* icon, QWidget* parent, const char* name)
    : KpPlainPushButton(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (QStyle* style = buttonStyle())
        setStyle(style);
    setDefault(false);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter could trigger
    // this one.
    setAutoDefault(false);
    setFlat(true);
    if (icon) {
        iconSet = *icon;
        hasIconSet = true;
        setIcon(iconSet);
        // The natural size of the normal picture, at most 1000 x 1000.
        setIconSize(iconSet.actualSize(QSize(1000, 1000), QIcon::Normal, QIcon::Off));
    }
    setFocusPolicy(Qt::NoFocus);
}

// Leaves out the style's margins: a 48 x 48 picture gives a 48 x 48 button.
QSize KpPushButton::sizeHint() const
{
    if (hasIconSet)
        return iconSize();
    return KpPlainPushButton::sizeHint();
}

void KpPushButton::enterEvent(QEnterEvent* e)
{
    // Emits entered() first; an icon set exchanged by a directly connected slot is already used
    // below.
    KpPlainPushButton::enterEvent(e);
    // The Active pixmap is wrapped in an icon of its own so that it is drawn in the normal state;
    // iconSet stays untouched for leaveEvent.
    if (hasIconSet && isEnabled())
        setIcon(QIcon(iconSet.pixmap(iconSize(), QIcon::Active, QIcon::Off)));
}

void KpPushButton::leaveEvent(QEvent* e)
{
    KpPlainPushButton::leaveEvent(e);
    // Does not ask isEnabled(), so a button disabled under the mouse gets its normal set back too.
    if (hasIconSet)
        setIcon(iconSet);
}

void KpPushButton::setNewIcon(QIcon* icon)
{
    hasIconSet = icon != nullptr;
    iconSet = icon ? *icon : QIcon();
    if (hasIconSet)
        setIcon(iconSet);
}
