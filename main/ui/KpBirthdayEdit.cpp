/*
 * Splits a date over three line edits and joins them again on reading. Each change in a field runs
 * through editChanged, which emits the whole date, so listeners do not deal with the single
 * fields. The content is not checked when it is read or set.
 */
#include "KpBirthdayEdit.h"

#include "KpLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

KpBirthdayEdit::KpBirthdayEdit(QWidget* parent, const QString& description,
                               QRegularExpressionValidator* validator)
    : QWidget(parent)
    , myDescription(description)
    , myValidator(validator)
{
    setObjectName(QStringLiteral("birthdayEdit"));

    day = new KpLineEdit(this);
    day->setLineEditCharWidth(2);
    day->setMaxLength(2);
    day->setPlaceholderText(QStringLiteral("DD"));
    month = new KpLineEdit(this);
    month->setLineEditCharWidth(2);
    month->setMaxLength(2);
    month->setPlaceholderText(QStringLiteral("MM"));
    year = new KpLineEdit(this);
    year->setLineEditCharWidth(4);
    year->setMaxLength(4);
    year->setPlaceholderText(QStringLiteral("YYYY"));
    for (KpLineEdit* field : {day, month, year})
        connect(field, &QLineEdit::textChanged, this, &KpBirthdayEdit::editChanged);

    QHBoxLayout* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(day);
    row->addWidget(new QLabel(QStringLiteral("."), this));
    row->addWidget(month);
    row->addWidget(new QLabel(QStringLiteral("."), this));
    row->addWidget(year);
    row->addStretch(1);

    // For example, the pattern [0-9]{1,2}\.[0-9]{1,2}\.[0-9]{4} splits into one expression per
    // field. Each part must be a valid expression alone, so no group may span a point. With fewer
    // than three parts the fields get no validator; parts after the third are ignored.
    if (validator) {
        const QStringList parts =
            validator->regularExpression().pattern().split(QStringLiteral("\\."), Qt::KeepEmptyParts);
        if (parts.size() >= 3) {
            day->setValidator(new QRegularExpressionValidator(QRegularExpression(parts.at(0)), day));
            month->setValidator(new QRegularExpressionValidator(QRegularExpression(parts.at(1)), month));
            year->setValidator(new QRegularExpressionValidator(QRegularExpression(parts.at(2)), year));
        }
    }
}

// A partly filled date keeps both points: a lone day 1 reads as "1..".
QString KpBirthdayEdit::text() const
{
    if (day->text().isEmpty() && month->text().isEmpty() && year->text().isEmpty())
        return QString();
    return day->text() + QLatin1Char('.') + month->text() + QLatin1Char('.') + year->text();
}

// Three non-empty parts are needed: "1..1970" has two and clears the fields. Each field that
// changes emits on its own; from empty fields, "1.2.1970" sends "1..", "1.2." and then "1.2.1970".
void KpBirthdayEdit::setText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() >= 3) {
        day->setText(parts.at(0));
        month->setText(parts.at(1));
        year->setText(parts.at(2));
    } else {
        // The fields show their placeholders "DD", "MM" and "YYYY".
        day->clear();
        month->clear();
        year->clear();
    }
}

void KpBirthdayEdit::setLegal(bool legal)
{
    day->setLegal(legal);
    month->setLegal(legal);
    year->setLegal(legal);
}

void KpBirthdayEdit::editChanged()
{
    emit textChanged(text());
}
