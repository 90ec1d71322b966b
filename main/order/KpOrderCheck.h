#ifndef KPORDERCHECK_H
#define KPORDERCHECK_H

class KpOrder;

// The check of the cart before an order starts: the program's copy of every line's picture is
// checked against what was recorded of it (KpImage::restoreStoreCopy: its fingerprint, read
// from the whole file the first time in a run, which takes a moment for a large cart of camera
// pictures), and the product editor judges each book as the order will load it, and foretells
// what the order would refuse of it by making its order files on trial
// (KpProductVerdict::judgeBeforeTheOrder), which takes a few seconds a book. Meanwhile one
// application-modal progress says that the order is being checked, so that the cart cannot
// change underneath it (a cart of pictures alone shows it once the check takes longer than a
// moment); its Cancel (or Escape) stops the check, and the order does not start. The program quitting stops it as well; a change of the
// cart's lines or a product opened in the editor by another road (the core API) ends it too.
namespace KpOrderCheck {

enum class Outcome {
    Judged,      // every picture's copy was checked and every book line judged
    Cancelled,   // the customer cancelled the check, or the program quits
    CartChanged, // the cart changed while it was checked (not by the customer's hand)
    EditorOpened, // a product was opened in the editor meanwhile; the cart's lines are as they were
    Busy         // another check runs: nothing was judged
};

enum class State {
    Idle,
    Running,
    Cancelled // running, and the customer asked it to stop
};

// Checks the copies of the cart's pictures and judges every book line of the cart; the lines'
// verdicts and the copies' checks are then at hand for the box that names what cannot be
// ordered (KpStoppedLines::tell).
Outcome judgeBooks(KpOrder* order);

// How long the check of a cart without books runs before it shows its progress, in
// milliseconds (a cart whose pictures were checked before in the run takes less, and shows
// none). Answers the time it replaces.
int setQuietTime(int milliseconds);

// Whether a check runs, and whether it was asked to stop; the product editor asks it through
// the host's preference "ordercheck", so that it shows no progress of its own meanwhile and
// stops a book's trial when the check is cancelled.
State state();

} // namespace KpOrderCheck

#endif // KPORDERCHECK_H
