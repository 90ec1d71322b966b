#ifndef KPINFODIALOGUPDATEORDERLINES_H
#define KPINFODIALOGUPDATEORDERLINES_H

#include <QDialog>
#include <QList>
#include <QModelIndex>

// The modal dialog that changes amount, product and aspect ratio of the given cart lines (all
// lines when the list is empty).
// TODO(main/info): not built yet; exec() refuses with a warning and changes nothing.
class KpInfoDialogUpdateOrderLines : public QDialog
{
    Q_OBJECT
public:
    KpInfoDialogUpdateOrderLines(QWidget* parent, const char* name, QList<QModelIndex>* indexes);

    QList<QModelIndex> lines() const { return myIndexes; }

public slots:
    int exec() override;

private:
    QList<QModelIndex> myIndexes;
};

#endif
