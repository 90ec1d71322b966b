#ifndef KPMAINSPLITTER_H
#define KPMAINSPLITTER_H

#include <QWidget>

class QHBoxLayout;
class QTabWidget;

// The one work area of the main screen: up to three columns (pictures, transfer
// buttons, mode pages) side by side in a box layout.
// TODO(main/ui): background picture, the left tab page and the side stretch rules.
class KpMainSplitter : public QWidget
{
    Q_OBJECT
public:
    static KpMainSplitter* instance();
    static bool hasInstance();
    ~KpMainSplitter() override;

    void addWidget(QWidget* w);
    void setMargin(int margin);
    void setSpacing(int spacing);
    int margin() const;
    int spacing() const;
    // The widget of the left side (the first one added).
    QWidget* contentLeft() const { return left; }
    void addTabLeft(QWidget* w);
    void removeTabLeft();

public slots:
    void activateRightSide();
    void activateLeftSide();

private:
    KpMainSplitter();
    QHBoxLayout* box;
    QWidget* left = nullptr;
    QWidget* tabPage = nullptr;
};

#endif
