#ifndef KPMOVEICONACTION_H
#define KPMOVEICONACTION_H

#include <QAction>
#include <QPointer>
#include <QStringList>

class KpImageIconView;

// Emits the internal names of the selected thumbnails of a view, to put them into the cart
// or an album.
class KpMoveIconAction : public QAction
{
    Q_OBJECT
public:
    // The one action, made on first use with these arguments; later arguments are ignored.
    static KpMoveIconAction* instance(KpImageIconView* view = nullptr, QObject* parent = nullptr);

    KpImageIconView* view() const;

public slots:
    void moveIcons();

signals:
    void dropped(QStringList names);

private:
    KpMoveIconAction(KpImageIconView* view, QObject* parent);
    QPointer<KpImageIconView> iconView;
};

#endif
