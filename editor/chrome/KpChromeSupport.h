#ifndef KPCHROMESUPPORT_H
#define KPCHROMESUPPORT_H

// Small helpers of the editor's chrome (bars, panels, boxes).

class QObject;

namespace fun_040904 {

class KpLayoutWidget;

namespace KpChrome {

// The slot (in SLOT() form) when the editor widget offers it, else null after a warning, so
// that a button of an operation this editor lacks stays unconnected instead of failing.
const char* editorSlot(QObject* editor, const char* slot);

// Connects the sender's signal (SIGNAL() form) to the editor's slot when the editor offers
// it; false (after the warning of editorSlot) otherwise.
bool connectToEditor(QObject* sender, const char* signal, QObject* editor, const char* slot);

} // namespace KpChrome

} // namespace fun_040904

#endif // KPCHROMESUPPORT_H
