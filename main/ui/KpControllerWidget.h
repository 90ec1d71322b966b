#ifndef KPCONTROLLERWIDGET_H
#define KPCONTROLLERWIDGET_H

#include <QString>
#include <QWidget>

// A button panel built from a named panel of the design file "portal.xml".
// TODO(main/ui): building the panel from its description; until then every panel is empty.
class KpControllerWidget : public QWidget
{
    Q_OBJECT
public:
    KpControllerWidget(const QString& panelName, QWidget* parent = nullptr,
                       Qt::WindowFlags f = Qt::WindowFlags());

    // True when the panel has no elements.
    bool isEmpty() const { return elementCount == 0; }
    // Rebuilds the panel from the description of that name ("portal" when empty).
    void setContent(const QString& name);
    QString panelName() const { return currentName; }

private:
    QString currentName;
    int elementCount = 0;
};

#endif
