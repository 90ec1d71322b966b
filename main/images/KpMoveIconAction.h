#ifndef KPMOVEICONACTION_H
#define KPMOVEICONACTION_H

#include <QAction>
#include <QStringList>

class KpImageIconView;

// Emits the selected thumbnails of a view, to put them into the cart or an album.
// TODO(main/images): the move action is not built yet.
class KpMoveIconAction : public QAction
{
    Q_OBJECT
public:
    static KpMoveIconAction* instance(KpImageIconView* view = nullptr, QObject* parent = nullptr);

public slots:
    void moveIcons();

signals:
    void dropped(QStringList names);

private:
    KpMoveIconAction(KpImageIconView* view, QObject* parent);
    KpImageIconView* iconView;
};

#endif
