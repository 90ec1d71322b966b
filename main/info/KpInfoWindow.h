#ifndef KPINFOWINDOW_H
#define KPINFOWINDOW_H

#include <QDialog>

class KpSafeTextBrowser;

// An information window showing a text file of the text folders, or a rich text given by
// the caller.
// TODO(main/info): the text files of the content names are not shown yet.
class KpInfoWindow : public QDialog
{
    Q_OBJECT
public:
    explicit KpInfoWindow(QWidget* parent = nullptr, const char* name = nullptr);

    virtual void setContent(QString name);
    QString content() const { return contentName; }
    // Builds the text area on first use and shows the rich text in it.  The text area loads
    // no remote or file resources and opens no links (texts may come from the order server).
    virtual void createText(const QString& html);
    // The rich text last given to createText.
    QString text() const { return shownText; }
    KpSafeTextBrowser* textArea() const { return browser; }

protected:
    QString contentName;
    QString shownText;
    KpSafeTextBrowser* browser = nullptr;
};

#endif
