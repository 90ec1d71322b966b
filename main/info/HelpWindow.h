#ifndef HELPWINDOW_H
#define HELPWINDOW_H

#include <QMainWindow>

class KpSafeTextBrowser;
class QComboBox;
class QToolButton;
class QUrl;

// A small browser for the installed help pages: Back, Next and Home on a toolbar at the top,
// an editable combo box for a page path, the start page on every request.  Only files below
// the help folder are shown; other links go to the program's link opener.  Made once by the
// UI factory and kept; closing only hides it.
class HelpWindow : public QMainWindow
{
    Q_OBJECT
public:
    HelpWindow(const QString& home, const QString& path, QWidget* parent = nullptr,
               const char* name = nullptr);

    KpSafeTextBrowser* browser() const { return myBrowser; }
    QComboBox* pathBox() const { return myPathBox; }

public slots:
    // Shows the start page.
    virtual void setContextSensitiveContent();
    virtual void setWizardContent(const QString& page);
    void pathSelected(QString path);

private:
    void followLink(const QUrl& link);
    void showPagePath(const QUrl& source);

    KpSafeTextBrowser* myBrowser;
    QComboBox* myPathBox;
    QString homePage;
    QString folder;
};

#endif
