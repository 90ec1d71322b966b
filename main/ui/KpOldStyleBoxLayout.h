#ifndef KPOLDSTYLEBOXLAYOUT_H
#define KPOLDSTYLEBOXLAYOUT_H

#include <QBoxLayout>

// The program's older box layouts (outer frame of the main screen, the rows of the
// left side, the link rows). The editions draw their separator lines differently for
// these, so they keep a type of their own. They have no margins unless they are given some:
// the main screen's frame reaches the window's edges.
class KpOldStyleBoxLayout : public QBoxLayout
{
public:
    explicit KpOldStyleBoxLayout(QBoxLayout::Direction direction, QWidget* parent = nullptr)
        : QBoxLayout(direction, parent)
    {
        setContentsMargins(0, 0, 0, 0);
    }
};

#endif
