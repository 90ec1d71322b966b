#ifndef KPPUSHBUTTON_H
#define KPPUSHBUTTON_H

#include <QIcon>
#include <QPushButton>

// The text push button of the whole program.  It emits entered() with its object name each
// time the mouse enters it.  An image button (isImage) never reacts to the mouse or the
// keyboard itself: its presses go on to the parent, so it never becomes pressed and never
// emits clicked(); it takes no keyboard focus (makeImage).
class KpPlainPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KpPlainPushButton(QWidget* parent = nullptr);
    KpPlainPushButton(const QString& text, QWidget* parent = nullptr, const char* name = nullptr);

    // Shows another icon set; a text button ignores it.
    virtual void setNewIcon(QIcon* icon);

    // Turns the button into a picture: no command by mouse or key, no keyboard focus.
    void makeImage();

    bool isImage = false;

signals:
    void entered(QString name);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
};

// The flat, icon-only push button of the whole program.  It shows the Active picture of its
// icon set while the mouse is over it; it is exactly as large as its picture.
class KpPushButton : public KpPlainPushButton
{
    Q_OBJECT
public:
    KpPushButton(QIcon* icon, QWidget* parent = nullptr, const char* name = nullptr);

    QSize sizeHint() const override;
    void setNewIcon(QIcon* icon) override;

    // The icon set shown (null when there is none).
    const QIcon* iconSetShown() const { return hasIconSet ? &iconSet : nullptr; }

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // A copy of the set: the factory may delete a set made for this button alone.
    QIcon iconSet;
    bool hasIconSet = false;
};

#endif
