#ifndef KPIMAGECROPFACTORY_H
#define KPIMAGECROPFACTORY_H

#include "KpImage.h"
#include "KpModeFactory.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

class QPushButton;
class KpAbstractProduct;
class KpAspectRatio;
class KpAspectRatioComboBox;
class KpCanvas;
class KpImageCanvasView;

// The page of the crop dialog: the editing canvas and its view.
class KpImageCrop : public QWidget
{
    Q_OBJECT
public:
    KpImageCrop(QWidget* parent, const char* name, Qt::WindowFlags flags = Qt::WindowFlags());
    KpCanvas* canvas() const { return myCanvas; }
    KpImageCanvasView* canvasView() const { return myView; }

public slots:
    void workOnImage(const KpImagePtr& picture);
    void aboutToShow();
    void aboutToHide();

private:
    KpCanvas* myCanvas = nullptr;
    KpImageCanvasView* myView = nullptr;
};

// The modal crop dialog: sets the crop rectangle and the aspect ratio of cart lines, with
// "<" and ">" to confirm a line and step to the previous or next line that has ratios.
class KpImageCropDialog : public QDialog
{
    Q_OBJECT
public:
    KpImageCropDialog(QWidget* parent, const char* name);

    // Shows the cart line: its picture, its product's ratios, its ratio and its crop (or the
    // ratio's largest centred rectangle).  The row opened from the cart is the one whose
    // ratio selector follows the dialog.
    void openRow(int row, bool openedFromCart = false);

    void setCurrentProduct(KpAbstractProduct* product);
    KpAbstractProduct* currentProduct() const { return product; }
    void setCropRect(const QRect& rect);
    QRect cropRect();
    KpAspectRatio* aspectRatio();
    int getOrderCount() const;
    int currentSelectedItem() const;
    int getPreviousValidItem(int row) const;
    int getNextValidItem(int row) const;
    int currentRow() const { return currentItem; }
    void setStepButtons(QPushButton* previous, QPushButton* next);
    bool removeButtonStatus() const { return removeCropButtonStatus; }
    KpCanvas* canvas();

signals:
    void imageChanged(KpImagePtr img);
    void aspectRatioChanged(int index);
    // The dialog shows the picture of this cart row ("<" and ">" step through the cart).
    void rowOpened(int row);

public slots:
    void workOnImage(KpImagePtr img);
    void accept() override;
    void reject() override;
    virtual void setAspectRatio(KpAspectRatio* ratio);
    virtual void setAspectRatioList(QList<KpAspectRatio*>* list);
    virtual void setRemoveCropRectButtonStatus(bool shown);
    void nextItem();
    void previousItem();
    int exec() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void lookUpParts();
    void updateAspectRatio();
    bool rowHasRatios(int row) const;

    KpCanvas* myCanvas = nullptr;
    KpAspectRatioComboBox* ratioComboBox = nullptr;
    QWidget* removeCropButton = nullptr;
    bool removeCropButtonStatus = false;
    KpAbstractProduct* product = nullptr;
    int currentItem = 0;
    int openedRow = -1;
    // Sized to the screen on the first opening; later the customer's size stays.
    bool sizedToScreen = false;
    QPushButton* nextButton = nullptr;
    QPushButton* previousButton = nullptr;
};

// Builds the one crop dialog and registers it with the main window.
class KpImageCropFactory : public KpModeFactory
{
    Q_OBJECT
public:
    using KpModeFactory::KpModeFactory;

public slots:
    virtual QDialog* addDialog();
    virtual KpImageCrop* createWidget(QWidget* parent, const char* name);
    virtual QWidget* createTools(KpImageCrop* page);
};

#endif
