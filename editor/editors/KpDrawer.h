#ifndef KPDRAWER_H
#define KPDRAWER_H

// A small collapsible panel: a header (open and close buttons and a title) above a content
// widget whose height opens and shuts over 400 ms. A click on the header toggles it; a click
// while it moves is ignored. It starts closed.
//
//   auto* drawer = new KpDrawer(toolBox, tr("Tools"), bar);
//   drawer->animatedOpen();

#include <QtWidgets/QWidget>

class QAbstractButton;
class QLabel;
class QTimeLine;

namespace fun_040904 {

class KpWidgetButton;

class KpDrawer : public QWidget
{
    Q_OBJECT

public:
    KpDrawer(QWidget* content, const QString& title, QWidget* parent = nullptr);
    ~KpDrawer() override;

    // The height of the content's size hint: the open height.
    int targetHeight() const;
    bool isOpen() const { return myOpen; }
    QWidget* content() const { return myContent; }
    QTimeLine* timeLine() const { return myTimeLine; }
    KpWidgetButton* header() const { return myHeader; }
    QAbstractButton* openButton() const { return myOpenButton; }
    QAbstractButton* closeButton() const { return myCloseButton; }

public slots:
    void open();
    void close();
    void setOpen(bool open);
    void animatedOpen();
    void animatedClose();
    void animatedToggle();
    // The open button shows when show is true, the close button otherwise.
    void showOpenButton(bool show);
    void animatedResize(int height);

private:
    QAbstractButton* makeButton(const QString& icon, const char* slot);

    QAbstractButton* myOpenButton = nullptr;
    QAbstractButton* myCloseButton = nullptr;
    QLabel* myTitle = nullptr;
    QWidget* myContent = nullptr;
    QTimeLine* myTimeLine = nullptr;
    bool myOpen = false;
    KpWidgetButton* myHeader = nullptr;
};

} // namespace fun_040904

#endif // KPDRAWER_H
