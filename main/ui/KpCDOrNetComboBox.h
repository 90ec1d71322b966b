#ifndef KPCDORNETCOMBOBOX_H
#define KPCDORNETCOMBOBOX_H

#include <QComboBox>

// The cart panel's choice between ordering online and ordering by CD.  Its items and the
// reaction to a choice belong to the cart panel.
class KpCDOrNetComboBox : public QComboBox
{
    Q_OBJECT
public:
    KpCDOrNetComboBox(bool readWrite, QWidget* parent = nullptr, const char* name = nullptr);
};

#endif
