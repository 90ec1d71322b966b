#ifndef KPCARDFOLDING_H
#define KPCARDFOLDING_H

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>

namespace fun_040904 {

// One fold of a folded card: its place across the card (0 left edge, 1 right edge) and its
// kind (2 for letter "b", 1 for any other letter, 0 for the closing fold of a split).
struct KpCardFold
{
    double position = 0.0;
    int kind = 0;
};

class KpCardFoldingPrivate;

// The folds of a card read from the product property "folds", a text of groups
// "(<letter>,<number>)", and the split of the card's face into its panels.
class KpCardFolding
{
public:
    explicit KpCardFolding(const QString& description);
    virtual ~KpCardFolding();

    QList<KpCardFold> folds() const;
    // The panels from left to right: one more than there are folds.
    virtual QList<QRectF> split(const QRectF& card) const;

    static bool hasLesserValueThan(const KpCardFold& a, const KpCardFold& b);

private:
    KpCardFolding(const KpCardFolding&) = delete;
    KpCardFolding& operator=(const KpCardFolding&) = delete;

    KpCardFoldingPrivate* d;
};

} // namespace fun_040904

#endif // KPCARDFOLDING_H
