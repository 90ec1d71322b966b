#ifndef KPMAINSPLITTER_H
#define KPMAINSPLITTER_H

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

// The one work area of the main screen: up to three columns (pictures, transfer buttons,
// mode pages) side by side in a box layout.  The product-editor mode puts the editor's own
// left widget in place of the left column for a while and gives the stretch to the right.
// The splitter knows its columns by what they are, not by where they stand: the left column
// (the left content, or the widget standing in for it) and the right side (the last column
// added, the mode pages); a middle column between them is left as its maker built it.
class KpMainSplitter : public QWidget
{
    Q_OBJECT
public:
    // The one splitter, made without a parent on the first call; whoever builds the main
    // screen puts it into a layout.
    static KpMainSplitter* instance();
    static bool hasInstance();
    ~KpMainSplitter() override;

    // Adds a column: the first widget becomes the left content; a fourth and later ones are
    // not laid out.
    void addWidget(QWidget* w);
    void setMargin(int margin);
    void setSpacing(int spacing);
    int margin() const;
    int spacing() const;
    // The left content (the first widget added), or null.
    QWidget* contentLeft() const { return left; }
    // The widget that stands in the left column now: the one given to addTabLeft while it is
    // laid out, else the left content; null before the first column.
    QWidget* leftColumn() const;
    // The right side: the last column added after the left content (the mode pages), or null.
    QWidget* rightSide() const { return right; }
    // Puts another widget in place of the left content.
    void addTabLeft(QWidget* w);
    // Takes that widget out again (when it is a tab widget) and restores the left content.
    void removeTabLeft();
    // The column layout (for the mode that swaps the left side, and for checks).
    QHBoxLayout* columns() const { return box; }

public slots:
    void activateLeftSide();
    void activateRightSide();

private:
    KpMainSplitter();
    QHBoxLayout* box;
    QWidget* left = nullptr;
    QPointer<QWidget> right;
    QPointer<QWidget> inPlaceOfLeft;
};

#endif
