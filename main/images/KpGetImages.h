#ifndef KPGETIMAGES_H
#define KPGETIMAGES_H

#include <QObject>

class KpImageIconView;

// Lets the user choose a folder or picture files for a thumbnail view.
// TODO(main/images): the picture chooser is not built yet.
class KpGetImages : public QObject
{
    Q_OBJECT
public:
    static KpGetImages* instance();
    void setIconView(KpImageIconView* view) { iconView = view; }
    KpImageIconView* view() const { return iconView; }

public slots:
    void getDirectory();
    void getFile();

private:
    KpGetImages() = default;
    KpImageIconView* iconView = nullptr;
};

#endif
