#ifndef KPHEADERWIDGET_H
#define KPHEADERWIDGET_H

#include <QWidget>

// The header bar of the main window.
// TODO(main/ui): banner pictures and the "header" button panel.
class KpHeaderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KpHeaderWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
};

#endif
