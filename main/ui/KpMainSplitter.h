#ifndef KPMAINSPLITTER_H
#define KPMAINSPLITTER_H

#include <QWidget>

class QHBoxLayout;

// The one work area of the main screen: up to three columns (pictures, transfer buttons,
// mode pages) side by side in a box layout.  The product-editor mode puts the editor's own
// left widget in place of the left column for a while and gives the stretch to the right.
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
};

#endif
