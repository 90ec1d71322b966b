#ifndef KPFLOWLAYOUT_H
#define KPFLOWLAYOUT_H

#include <QHash>
#include <QLayout>
#include <QList>

// A row of widgets that continues on a further line where its width does not hold them
// all: each widget keeps the width it asks for, so no caption is cut when its column is
// made narrow. Lines are left-aligned; the row is as high as its lines need.
class KpFlowLayout : public QLayout
{
public:
    explicit KpFlowLayout(QWidget* parent = nullptr);
    ~KpFlowLayout() override;

    // Extra horizontal room before the next item (like a box layout's addSpacing).
    void addSpacing(int size);
    // Room that grows: what a line leaves free is shared by the stretches on it in the
    // proportion of their factors (like a box layout's addStretch); none at a line's start.
    void addStretch(int stretch);
    // A nested layout (a column of a label above its box, a row kept together) placed as
    // one item: it moves to a further line as a whole.
    void addLayout(QLayout* layout);
    // The stretch factor of the item at index (0 for widgets, spaces and nested layouts).
    int stretch(int index) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (or only measures when apply is false); returns the height.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items;
    QHash<const QLayoutItem*, int> stretches;
};

#endif
