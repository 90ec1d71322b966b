#ifndef KPINFOWINDOW_H
#define KPINFOWINDOW_H

#include <QDialog>
#include <QStringList>

class KpSafeTextBrowser;
class QPushButton;
class QShowEvent;

// The frame of the information windows and small dialogs: an optional banner picture above
// and below a content area, and a row of buttons (OK, and Cancel when hasCancel answers true).
// In its plain form it is a text window: the content is a text browser showing either the text
// file "<content name>.txt" of the text folder (read on the first show) or rich text handed to
// createText.  Subclasses replace the content (createContent) and the sizes.
//
// The frame is built once: on the first show, by createText, or (KpInfoDialog) by the
// subclass constructor calling init().  The text browser loads pictures only from the text and
// resource folders, nothing remote, and hands links to the program's link opener.
class KpInfoWindow : public QDialog
{
    Q_OBJECT
public:
    explicit KpInfoWindow(QWidget* parent = nullptr, const char* name = nullptr);

    // Builds the frame (layout, banners, content, buttons, size).  Not virtual.
    void init();
    bool isBuilt() const { return built; }

    QString content() const { return contentName; }
    // The rich text last given to createText.
    QString text() const { return shownText; }
    QWidget* contentWidget() const { return myContent; }
    // The content as a text browser; null for a content of another kind or before the frame.
    KpSafeTextBrowser* textArea() const;
    // The path of the text file of a content name.
    static QString textFilePath(const QString& name);

public slots:
    virtual void setContent(QString name);
    virtual void createText(const QString& text);
    virtual QString pixmapTopName();
    virtual QString pixmapBottomName();
    virtual int defaultWidth();
    virtual int defaultHeight();
    virtual QWidget* createContent(QWidget* parent);
    virtual bool hasCancel();

protected:
    void showEvent(QShowEvent* event) override;
    // A read-only text browser of the information windows: frame style 2, pictures only from
    // the text and resource folders (and the folders given), links to the program's link
    // opener; with styled, coloured by the widget style "helpbrowser".
    // A push button of the UI factory (its icon set when there is one), a plain one without it.
    static QPushButton* makeButton(const QString& text, QWidget* parent, const char* name);
    static KpSafeTextBrowser* makeTextBrowser(QWidget* parent, const char* name, bool styled,
                                              const QStringList& moreFolders = QStringList());

    QWidget* myContent = nullptr;
    bool built = false;
    QString contentName;
    QString shownText;
};

#endif
