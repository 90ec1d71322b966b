#ifndef KPQUITHANDLER_H
#define KPQUITHANDLER_H

// Objects told once before the program quits. They register with the main window's
// notifyQuit and are called in the order of registration. A handler takes itself off the
// list when it is destroyed, so the list never calls a handler that is gone.
class KpQuitHandler
{
public:
    virtual ~KpQuitHandler();
    virtual void onQuit() = 0;
};

#endif // KPQUITHANDLER_H
