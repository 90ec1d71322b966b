#ifndef KPQUITHANDLER_H
#define KPQUITHANDLER_H

// Objects told once before the program quits. They register with the main window's
// notifyQuit and are called in the order of registration.
class KpQuitHandler
{
public:
    virtual ~KpQuitHandler() {}
    virtual void onQuit() = 0;
};

#endif // KPQUITHANDLER_H
