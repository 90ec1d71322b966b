#ifndef KPORDERLISTVIEWITEM_H
#define KPORDERLISTVIEWITEM_H

#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QImage;
class KpImage;
template <class T> class SmartPtr;
class KpOrderListViewDelegate;

// The live controls of one cart line while the customer works on it: buttons for the line's
// actions, the product-name box, the aspect-ratio box and the amount spin box, each over its
// painted picture.  The row keeps the line by a persistent index, so an action that runs
// later (an animated click, a dialog) always acts on the line that was clicked, wherever it
// has moved; an action on a line that no longer exists does nothing.
class KpOrderListViewItem : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString currentItem READ currentItem WRITE setCurrentItem)

public:
    KpOrderListViewItem(bool online, const KpOrderListViewDelegate* delegate, int row,
                        QWidget* parent);
    KpOrderListViewItem(bool online, const KpOrderListViewDelegate* delegate,
                        const QModelIndex& index, QWidget* parent);

    QString currentItem() const { return myCurrentItem; }
    void setCurrentItem(const QString& text) { myCurrentItem = text; }

    // The cart row of the line now; -1 when the line is gone.
    int row() const;
    QPersistentModelIndex lineIndex() const { return line; }
    bool isOnline() const { return online; }

    // The product-name box, when the line has one (set by the delegate).
    QComboBox* productNameBox = nullptr;

    // Writes a product ID chosen by the property wizard into the line, after the same
    // group-set check as a product chosen by name; with updateAll first every line of the
    // product's name is moved to the ID and the count is reported.  False when refused.
    bool applyNewProductID(const QString& productID, bool updateAll);

    // ---- hooks for parts that are not built in this program yet ---------------------------
    // Runs the photo-fun dialog on a picture; answers the composed picture or a null image.
    using FunDialogRunner = std::function<QImage(SmartPtr<KpImage>& image)>;
    static void setFunDialogRunner(FunDialogRunner runner);

signals:
    void widgetChanged(QWidget* editor);
    void commitData(QWidget* editor);
    void productNameHasBeenChanged(QString name);
    void productIDChanged(int row, QString productID);
    void amountChanged(int row, KpOrderListViewItem* editor);

public slots:
    void amountChanged(int value);
    void productNameChanged(QString name);
    void aspectRatioChanged(QString caption);
    void removeRow();
    void copyRow();
    void cropImage();
    void editImage();
    void funImage();
    void editProperties();
    void productInfo();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Starts an action: false (and nothing happens) when the line is gone, the row was
    // removed already or another action of this row is still running.
    bool beginAction(const char* method);
    void endAction();
    void disableControls();

    bool online;
    QPersistentModelIndex line;
    QString myCurrentItem;
    const KpOrderListViewDelegate* delegate;
    bool busy = false;
    bool removed = false;

    static FunDialogRunner funRunner;
};

#endif // KPORDERLISTVIEWITEM_H
