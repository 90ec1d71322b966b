#ifndef HELPWINDOW_H
#define HELPWINDOW_H

#include <QWidget>

// The help browser.
// TODO(main/info): the help window is not built yet.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    HelpWindow(const QString& home, const QString& path, QWidget* parent = nullptr, const char* name = nullptr);

public slots:
    void setContextSensitiveContent();

private:
    QString homePage;
    QString folder;
};

#endif
