#ifndef KPASPECTRATIOCOMBOBOX_H
#define KPASPECTRATIOCOMBOBOX_H

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QComboBox>

class KpAspectRatio;

// Lets the user choose among the aspect ratios of a product.  Boxes made with role 0 lead
// (masters), boxes made with role 1 follow: a master's choice is handed to the followers
// that existed when it was made, and sendAllSlaves reaches every follower.
//
// Ratios the box reads from the configuration belong to the box; ratios handed to fill()
// belong to their owner (the product) and must outlive the box's use of them.
class KpAspectRatioComboBox : public QComboBox
{
    Q_OBJECT

public:
    enum Role { MasterRole = 0, FollowerRole = 1 };

    KpAspectRatioComboBox(bool editable, QWidget* parent, const char* name, int role,
                          const QString& productName = QString());
    ~KpAspectRatioComboBox() override;

    // The configuration's ratio list "aspectratios".
    void fill();
    void fill(const QList<KpAspectRatio*>& ratios);

    // A new list (owned by the caller; the ratios are not) of the entries' ratios in order.
    QList<KpAspectRatio*>* getAspectRatioList() const;
    // The ratio of the selected entry; null (with a debug line) when none is selected.  A box
    // without entries answers its own freehand ratio, which stays owned by the box.
    KpAspectRatio* getCurrentRatio();
    bool trySelectAspectRatio(const KpAspectRatio* ratio);
    bool selectAspectRatio(const KpAspectRatio* ratio);
    void hideOrShowMyself();

    bool isMaster() const { return master; }
    QString getProductName() const { return productName; }

    // The boxes taking part in the synchronisation, and the masters among them.
    static QList<KpAspectRatioComboBox*> allBoxes();
    static QList<KpAspectRatioComboBox*> masterBoxes();

signals:
    void productOrderTableChanged();
    void hidesItself();
    void showsItself();

public slots:
    void activatedByMaster(int index);
    void activatedByMaster(KpAspectRatio* ratio);
    void sendAllSlaves();
    void productChanged();
    void productChanged(const QString& productName);
    void setCurrentItem(int index);

private:
    KpAspectRatio* ratioAt(int index) const;

    bool master = false;
    QString productName;
    QList<KpAspectRatio*> ownedRatios;
    KpAspectRatio* freehandFallback = nullptr;

    static QList<KpAspectRatioComboBox*> allFCBs;
    static QList<KpAspectRatioComboBox*> masterFCBs;
};

#endif // KPASPECTRATIOCOMBOBOX_H
