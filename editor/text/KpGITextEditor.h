#ifndef KPGITEXTEDITOR_H
#define KPGITEXTEDITOR_H

// The in-place editor of a simple text: an editable text item laid exactly over the text
// while the user types. It hands its result to the text when it loses the focus (the empty
// text when nothing changed) and changes nothing by itself.

#include <QtWidgets/QGraphicsTextItem>

namespace fun_040904 {

class KpGIText;

class KpGITextEditor : public QGraphicsTextItem
{
public:
    explicit KpGITextEditor(KpGIText* text);
    ~KpGITextEditor() override;

    bool isActive() const { return myIsActive; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    KpGIText* myText;
    QString myOriginalText;
    bool myIsActive = true;
};

} // namespace fun_040904

#endif // KPGITEXTEDITOR_H
