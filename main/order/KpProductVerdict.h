#ifndef KPPRODUCTVERDICT_H
#define KPPRODUCTVERDICT_H

class KpOrderItem;

// What the product editor found wrong with the complex product of a cart line (its verdict,
// KpOrderItem::damage) is worked out by the editor itself, from the product as the order will
// load it.
namespace KpProductVerdict {

// Asks the product editor to judge the line's complex product as it is now: its errors are
// kept in its container anew, as the editor's own check finds them when the product is put in
// the basket (its damage, and what an order refused of its design). Without its editor the
// errors kept last stand.
void judge(const KpOrderItem* item);
// The same before an order starts: the editor also foretells whether the order would refuse
// the product's order files, where that can be told before, and keeps such a refusal with the
// design, as one the order met.
void judgeBeforeTheOrder(const KpOrderItem* item);
// True when the line's complex product changed since the editor last judged it (also while
// the program was closed: a book repaired, or damaged, outside the program), when it carries
// errors from before the editor kept the state it judged, or errors told in another language
// than the program speaks now.
bool needsJudgingAgain(const KpOrderItem* item);

} // namespace KpProductVerdict

#endif // KPPRODUCTVERDICT_H
