#include "KpCardFolding.h"

#include <algorithm>

namespace fun_040904 {

class KpCardFoldingPrivate
{
public:
    explicit KpCardFoldingPrivate(KpCardFolding* folding) : q(folding) {}

    void parse(const QString& text);

    KpCardFolding* q;
    QList<KpCardFold> myFolds;
};

void KpCardFoldingPrivate::parse(const QString& text)
{
    const int last = text.size() - 1;
    int start = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1Char('('), start);
        if (open < 0 || open == last)
            return;
        const int kind = text.at(open + 1) == QLatin1Char('b') ? 2 : 1;
        const int comma = text.indexOf(QLatin1Char(','), open + 1);
        if (comma < 0 || comma == last)
            return;
        const int close = text.indexOf(QLatin1Char(')'), comma + 2);
        const QString number =
            close < 0 ? text.mid(comma + 1) : text.mid(comma + 1, close - comma - 1);
        KpCardFold fold;
        fold.position = number.toDouble(); // 0 for a text that is no number
        fold.kind = kind;
        myFolds.append(fold);
        start = comma + 2;
    }
}

KpCardFolding::KpCardFolding(const QString& description) : d(new KpCardFoldingPrivate(this))
{
    d->parse(description);
}

KpCardFolding::~KpCardFolding()
{
    delete d;
}

QList<KpCardFold> KpCardFolding::folds() const
{
    return d->myFolds;
}

bool KpCardFolding::hasLesserValueThan(const KpCardFold& a, const KpCardFold& b)
{
    return a.position < b.position;
}

QList<QRectF> KpCardFolding::split(const QRectF& card) const
{
    QList<KpCardFold> folds = d->myFolds;
    std::sort(folds.begin(), folds.end(), hasLesserValueThan);
    KpCardFold closing;
    closing.position = 1.0;
    closing.kind = 0;
    folds.append(closing);

    QList<QRectF> panels;
    double left = card.x();
    for (const KpCardFold& fold : folds) {
        const double right = card.x() + fold.position * card.width();
        panels.append(QRectF(left, card.y(), right - left, card.height()));
        left = right;
    }
    return panels;
}

} // namespace fun_040904
