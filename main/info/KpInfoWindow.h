#ifndef KPINFOWINDOW_H
#define KPINFOWINDOW_H

#include <QDialog>

// An information window showing a text file of the text folders.
// TODO(main/info): the information windows are not built yet; the window stays empty.
class KpInfoWindow : public QDialog
{
    Q_OBJECT
public:
    explicit KpInfoWindow(QWidget* parent = nullptr, const char* name = nullptr);

    virtual void setContent(QString name);
    QString content() const { return contentName; }
    virtual void createText(const QString& html);

protected:
    QString contentName;
};

#endif
