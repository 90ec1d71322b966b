#ifndef KPBURNERSPEEDCOMBOBOX_H
#define KPBURNERSPEEDCOMBOBOX_H

#include <QtWidgets/QComboBox>

// A choice of the write speed of a burner: 1, 2, every multiple of 4 below the burner's maximum
// and the maximum, the second-to-last preselected.  Choosing an entry sets the burner's speed.
class KpBurnerSpeedComboBox : public QComboBox
{
    Q_OBJECT
public:
    KpBurnerSpeedComboBox(QWidget* parent, const char* name);
    ~KpBurnerSpeedComboBox() override;

public slots:
    // Lists the speeds of the burner of that name.
    void readSpeed(const QString& burnerName);
    // Hands the entry's leading number to the burner.
    void setSpeed(const QString& entry);

private:
    QString myBurnerName;
};

#endif // KPBURNERSPEEDCOMBOBOX_H
