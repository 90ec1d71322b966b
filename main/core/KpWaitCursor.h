#ifndef KPWAITCURSOR_H
#define KPWAITCURSOR_H

#include <QtWidgets/QApplication>

// Shows the wait cursor for as long as the object lives.
class KpWaitCursor
{
public:
    KpWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~KpWaitCursor() { QApplication::restoreOverrideCursor(); }
    KpWaitCursor(const KpWaitCursor&) = delete;
    KpWaitCursor& operator=(const KpWaitCursor&) = delete;
};

#endif
