#ifndef KPBIRTHDAYEDIT_H
#define KPBIRTHDAYEDIT_H

#include <QString>
#include <QWidget>

class QRegularExpressionValidator;
class KpLineEdit;

// A date of birth in three fields, day, month and year, read and written as one text with
// points ("1.2.1970").  Empty fields show "DD", "MM" and "YYYY" as placeholders; a birthday
// with all fields empty reads as an empty text.
class KpBirthdayEdit : public QWidget
{
    Q_OBJECT
public:
    // The validator checks the whole date; its pattern, split at the escaped points, gives
    // each field a validator of its own.  It is not owned.
    KpBirthdayEdit(QWidget* parent, const QString& description,
                   QRegularExpressionValidator* validator = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setLegal(bool legal);

    QString description() const { return myDescription; }
    QRegularExpressionValidator* validator() const { return myValidator; }
    KpLineEdit* dayField() const { return day; }
    KpLineEdit* monthField() const { return month; }
    KpLineEdit* yearField() const { return year; }

public slots:
    void editChanged();

signals:
    void textChanged(QString text);

private:
    KpLineEdit* day;
    KpLineEdit* month;
    KpLineEdit* year;
    QString myDescription;
    QRegularExpressionValidator* myValidator;
};

#endif
