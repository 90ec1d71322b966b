#ifndef KPFUNLAYOUTWIDGET_H
#define KPFUNLAYOUTWIDGET_H

// The editor widget of fun products: the editor widget with an orientation selector and a
// page-size slider. A slider value v asks the scene to grow (v > 0) or shrink by |v| / 100.

#include <QtCore/QMap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QListView>

#include "KpLayoutWidget.h"

class QComboBox;
class QLabel;
class QSlider;

namespace fun_040904 {

class KpFunGScene;
class KpFunGView;
class KpFunProduct;

class KpFunLayoutWidget : public KpLayoutWidget
{
    Q_OBJECT

public:
    explicit KpFunLayoutWidget(QWidget* parent = nullptr);
    ~KpFunLayoutWidget() override;

    void setProduct(KpComplexProduct* product) override;
    void rescaleView() override;
    void updateOrientationAPI() override;
    virtual KpFunProduct* funProduct() const;

    void setOrientationName(Qt::Orientation orientation, const QString& name);
    QString orientationName(Qt::Orientation orientation) const
    {
        return myOrientationNames.value(orientation);
    }
    void setOrientationSelector(QComboBox* box);
    void setOrientationLabel(QLabel* label) { myOrientationLabel = label; }
    void setPageSizeSlider(QSlider* slider, QLabel* label);
    KpFunGScene* currentFunGScene() const;
    KpFunGView* editFunView() const;

    QComboBox* orientationBox() const { return myOrientationBox; }
    QLabel* orientationLabel() const { return myOrientationLabel; }
    QSlider* pageSizeSlider() const { return myPageSizeSlider; }
    QLabel* pageSizeLabel() const { return myPageSizeLabel; }

public slots:
    void setOrientation(const QString& text);
    void setPageSize(int value);
    void endPageSizeChange();

private:
    QLabel* myOrientationLabel = nullptr;
    QComboBox* myOrientationBox = nullptr;
    QMap<Qt::Orientation, QString> myOrientationNames;
    QLabel* myPageSizeLabel = nullptr;
    QSlider* myPageSizeSlider = nullptr;
};

// The list view of the resource browsers: drags go through the generic item-view drag of the
// selected rows with the model's MIME data.
class KpListView : public QListView
{
    Q_OBJECT

public:
    explicit KpListView(QWidget* parent = nullptr) : QListView(parent) {}

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// The grid of tool buttons: widgets fill row by row in the given number of columns.
class KpGridLayout : public QGridLayout
{
    Q_OBJECT

public:
    explicit KpGridLayout(int columns);
    void add(QWidget* widget);
    int columns() const { return myColumns; }
    int firstWidth() const { return myFirstWidth; }
    int row() const { return myRow; }
    int column() const { return myColumn; }

private:
    int myColumns;
    int myFirstWidth = 0;
    int myRow = 0;
    int myColumn = 0;
};

} // namespace fun_040904

#endif // KPFUNLAYOUTWIDGET_H
