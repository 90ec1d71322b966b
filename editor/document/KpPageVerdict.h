#ifndef KPPAGEVERDICT_H
#define KPPAGEVERDICT_H

// What the order finds wrong with a complex product, judged from the product as it was made:
// the pages it was made with (kept in its layout file, on the "pages" element as
// "page_count"), its layout file lost or damaged, pictures of its layout missing.
//
// Every load of a product for an order call keeps the verdict in its container
// ("warnings_serious.txt", one message a line; emptied when nothing is wrong), where the host
// reads it before an order starts, after asking for the product's order data: a product
// damaged or repaired since it was last edited is judged as it is now.

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace fun_040904 {

class KpComplexProduct;

namespace KpPageVerdict {

// The pages the product's page groups hold, the cover's pages left out.
int pagesLaidOut(const KpComplexProduct& product);
// The pages (as pagesLaidOut counts them) the product was laid out with when it was made,
// changed by the customer's page-count changes only. -1 for a product saved without it whose
// pages do not agree with its catalogue page count (it is judged by the catalogue).
int keptPageCount(const KpComplexProduct& product);
void setKeptPageCount(KpComplexProduct& product, int pages);
// Pages added (or, negative, removed) by the customer's page-count change.
void changeKeptPageCount(KpComplexProduct& product, int pages);
// The damage found while the layout file was read ("corrupt_document:..."), kept until the
// product is saved (the file then holds what the product now is).
QString loadDamage(const KpComplexProduct& product);
void setLoadDamage(KpComplexProduct& product, const QString& code);
QString loadDamageMessage(const KpComplexProduct& product);
// A container saved before (its product ID file is there) whose layout file is gone: the
// product's design is lost, whatever is built in its place.
bool layoutFileLost(const QDir& container);
QString lostLayoutMessage();
// Writes the verdict into the container; without a product only a lost layout file is told.
// judgeOrderFile: the product's order output is foretold as well (orderFileRefusalReason), as
// the host asks before an order starts; a refusal foretold is kept as the order's refusal
// (keepOrderRefusal). Without it nothing is rendered: the verdict is the product's damage and
// the refusals kept, as the editor's own errors check finds them.
void keepOrderVerdict(const QString& containerPath, KpComplexProduct* product,
                      bool judgeOrderFile = false);
// Writes beside the verdict what can be done about it and the missing files it names
// (KpVerdictStamp::detailsFileName); removes it when there is nothing.
void keepVerdictDetails(const QString& containerPath, const QStringList& advice,
                        const QStringList& files);
// Why the order refused the order files just made of the product (the document error of its
// order output, or "no_printable_content" for a fun product without it); empty for a failure
// that a new attempt may mend (codes beginning with "restart:") and none.
QString refusalOfOrderFiles(KpComplexProduct& product);
// The sentence of the errors check for such a reason, in the language the program speaks now;
// empty for an unknown reason.
QString refusalText(const QString& reason);
// The sentence of the order's boxes that names the product's cart line: its name (as the
// facade's lineName) and, where the host knows it, its line, so that two lines of one product
// without a title are told apart.
QString productInCart(const QString& productID, const QString& containerPath);
// A message for the host's box: the text followed by productInCart, in a form the host shows
// as it stands whatever the product's name or title holds.
QString messageOnProductInCart(const QString& text, const QString& productID,
                               const QString& containerPath);
// An order refused the product's order files (refusalOfOrderFiles): the reason is kept in the
// container with the fingerprint of the product's order file (its layout, its pictures' files,
// what the check of the file weighs), and the verdict written anew, so
// that the cart marks the line and stops the next order before it starts.
void keepOrderRefusal(KpComplexProduct& product, const QString& reason);
// What an order refused of the product as it is now (refusalText of the kept reason); empty
// when nothing was refused, or when the product changed since (the kept refusal is then
// removed).
QString keptOrderRefusal(KpComplexProduct& product);
// Whether the customer cancelled the host's check of the order, within which products are made
// on trial: a trial stopped by it tells nothing of the product.
bool orderCheckCancelled();

} // namespace KpPageVerdict

} // namespace fun_040904

#endif // KPPAGEVERDICT_H
