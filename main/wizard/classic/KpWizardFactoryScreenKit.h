#ifndef KPWIZARDFACTORYSCREENKIT_H
#define KPWIZARDFACTORYSCREENKIT_H

// The small building blocks the screen builders of KpWizardFactory share (its source files
// only): bilingual texts, the screen frame, base colours, the wizard colours and connections
// to slots the wizard may lack.

#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpWizardCompat.h"
#include "KpWizardFactory.h"

#include <QByteArray>
#include <QDebug>
#include <QFrame>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>

namespace KpWizardScreenKit {

inline QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpWizardFactory::tr(english), KpWizardFactory::tr(german));
}

// A frame child of the wizard with the screen's object name.
inline QFrame* screenFrame(QWidget* wizard, const char* name)
{
    QFrame* frame = new QFrame(wizard);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// Base colour white while active, the window colour while disabled.
inline void whiteWhileActive(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Window));
    widget->setPalette(palette);
}

// Base colour white in every colour group.
inline void whiteBase(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
}

// The wizard's colours for a screen (nothing without a wizard, as for the store window).
inline void wizardColours(QWidget* screen, KpWizardCompat* wizard)
{
    if (myFactory && wizard)
        myFactory->configureWizardWidgetColors(screen, wizard);
}

// A button of the edition's look; the name is also the object name.
inline QPushButton* factoryButton(const QString& text, QWidget* parent, const char* name)
{
    QPushButton* button = myFactory ? myFactory->createButton(text, parent, name)
                                    : new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Connects a signal to a slot of the wizard by signature when the wizard has that slot (the
// base shell lacks the online wizard's own slots).
inline void connectToWizard(QObject* sender, const char* signal, QObject* wizard, const char* slot)
{
    if (!wizard)
        return;
    const QByteArray normalized = QMetaObject::normalizedSignature(slot + 1);
    if (wizard->metaObject()->indexOfSlot(normalized.constData()) < 0) {
        qDebug().noquote() << "KpWizardFactory: the wizard has no slot" << normalized;
        return;
    }
    QObject::connect(sender, signal, wizard, slot);
}

} // namespace KpWizardScreenKit

#endif // KPWIZARDFACTORYSCREENKIT_H
