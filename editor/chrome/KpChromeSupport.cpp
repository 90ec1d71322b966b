/*
 * Ties controls to editor operations by name at run time: connectToEditor() lets editorSlot() look
 * the slot up in the editor's meta object and connects only what is found there.
 */
#include "KpChromeSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

namespace fun_040904 {

namespace KpChrome {

const char* editorSlot(QObject* editor, const char* slot)
{
    // A missing editor gives null without a warning. The test for an empty string keeps slot + 1
    // inside the text.
    if (!editor || !slot || !*slot)
        return nullptr;
    // SLOT() puts a code digit in front of the signature.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (editor->metaObject()->indexOfMethod(signature.constData()) >= 0)
        return slot;
    qWarning().noquote() << QStringLiteral("KpProductPluginFactory::editorSlot --- WARNING: the "
                                           "editor widget %1 has no operation %2; the control "
                                           "stays unconnected.")
                                .arg(QLatin1String(editor->metaObject()->className()),
                                     QLatin1String(signature));
    return nullptr;
}

bool connectToEditor(QObject* sender, const char* signal, QObject* editor, const char* slot)
{
    // Looked up before the sender is tested, so a missing operation is reported even without a
    // sender.
    const char* checked = editorSlot(editor, slot);
    if (!sender || !checked)
        return false;
    return QObject::connect(sender, signal, editor, checked);
}

} // namespace KpChrome

} // namespace fun_040904
