/*
 * Connects a form's text field to its checker and shows a legal or illegal mark through style
 * sheets. Both constructors finish in init(), while setLegal() stores the mark and has the style
 * evaluated again.
 */
#include "KpLineEdit.h"

#include "KpLumoraExec.h"

#include <QDebug>
#include <QFontMetrics>

KpLineEdit::KpLineEdit(const QString& text, QWidget* parent, const char* name, QObject* checker)
    : QLineEdit(text, parent)
{
    init(name, checker);
}

KpLineEdit::KpLineEdit(QWidget* parent, const char* name, QObject* checker)
    : QLineEdit(parent)
{
    init(name, checker);
}

void KpLineEdit::init(const char* name, QObject* checker)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (checker) {
        if (checker->metaObject()->indexOfSlot("checkIntegrity(QString)") >= 0)
            connect(this, SIGNAL(textChanged(QString)), checker, SLOT(checkIntegrity(QString)));
        else
            qWarning() << "KpLineEdit::init --- WARNING: the checker has no checkIntegrity(QString):"
                       << checker;
    }
    setAcceptDrops(false);
}

void KpLineEdit::setLineEditCharWidth(int n)
{
    // With a "9" that is 8 pixels wide, n = 5 gives 5 * 8 + 12 = 52 pixels.
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('9')) * n + 12;
    setMinimumWidth(width);
    setMaximumWidth(width);
}

QString KpLineEdit::legalStyleSheet()
{
    return KpLumoraExec::assembledStyleSheet();
}

void KpLineEdit::applyLegalStyle(QWidget* widget)
{
    const QString style = legalStyleSheet();
    if (!style.isEmpty()) {
        // Set anew so that the property selectors are evaluated again.
        widget->setStyleSheet(QString());
        widget->setStyleSheet(style);
    }
    widget->update();
}

void KpLineEdit::setLegal(bool legal)
{
    if (legal == myLegal)
        return;
    // Stored before the style is applied, because the style's selectors read the property.
    myLegal = legal;
    applyLegalStyle(this);
}

void KpLineEdit::specialClear(QString text)
{
    // Clearing a field that holds text emits textChanged, so the checker runs again.
    if (!text.isEmpty())
        clear();
}
