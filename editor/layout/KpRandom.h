#ifndef KPRANDOM_H
#define KPRANDOM_H

// The one pseudo-random source of the editor's automatic layouts (styles, dice layouts).
//
// The generator is seeded once per process from the system's entropy source, on the first
// draw; the program never reseeds it. Tests make draws repeatable with setSeed(), or script
// the exact numbers with setScript(): scripted numbers are handed out first, in order, then
// the generator takes over again.

#include <QtCore/QList>
#include <QtCore/QtGlobal>

namespace fun_040904 {

class KpRandom
{
public:
    // A uniform draw in [0, 1).
    static double draw();

    // Tests only: restarts the generator from the seed (and drops a script).
    static void setSeed(quint32 seed);
    // Tests only: the next draws answer these numbers (each clamped into [0, 1)).
    static void setScript(const QList<double>& draws);
    static int scriptedLeft();

private:
    KpRandom() = delete;
};

} // namespace fun_040904

#endif // KPRANDOM_H
