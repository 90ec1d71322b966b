#ifndef KPVALIDUNTILEDIT_H
#define KPVALIDUNTILEDIT_H

#include <QString>
#include <QWidget>

class QComboBox;

// A month and a year (the expiry of a payment card, the first month of a calendar): the
// months 1 to 12 and the years from the current one on for 20 years.  A year outside that
// range that is given to the editor is offered too, so that the editor always reads as
// "M/YYYY".
class KpValidUntilEdit : public QWidget
{
    Q_OBJECT
public:
    KpValidUntilEdit(QWidget* parent, const char* name = nullptr, int month = 0, int year = 0);

    // A month outside 1..12 and a year of 0 or below leave their box unchanged.
    void setValues(int month, int year);
    int month() const;
    int year() const;
    // "3/2012"
    QString text() const;
    // "M/YYYY"; a part that is no number leaves its box; any other text changes nothing.
    void setText(const QString& text);

    int baseYear() const { return myBaseYear; }
    QComboBox* monthBox() const { return months; }
    QComboBox* yearBox() const { return years; }

signals:
    // Emitted with text() whenever the month or the year changes.
    void textChanged(QString text);

private:
    void emitChanged();
    QComboBox* months;
    QComboBox* years;
    int myBaseYear;
};

#endif
