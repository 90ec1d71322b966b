#ifndef KPGETIMAGES_H
#define KPGETIMAGES_H

#include <QObject>
#include <QPointer>

class KpImageIconView;

// Lets the user choose a folder or picture files for a thumbnail view.
class KpGetImages : public QObject
{
    Q_OBJECT
public:
    static KpGetImages* instance();
    void setIconView(KpImageIconView* view);
    KpImageIconView* view() const;

public slots:
    void getDirectory();
    void getFile();

private:
    KpGetImages() = default;
    QPointer<KpImageIconView> iconView;
};

#endif
