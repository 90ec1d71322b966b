/*
 * Keeps a month and a year in two combo boxes whose item texts are the values themselves: reading
 * converts the current texts, while setValues() finds or adds a text and selects it. setText()
 * splits its input and goes through setValues(), and a change in either box leaves as
 * textChanged() through emitChanged().
 */
#include "KpValidUntilEdit.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>

KpValidUntilEdit::KpValidUntilEdit(QWidget* parent, const char* name, int month, int year)
    : QWidget(parent)
    , myBaseYear(QDate::currentDate().year())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    QHBoxLayout* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    months = new QComboBox(this);
    for (int m = 1; m <= 12; ++m)
        months->addItem(QString::number(m));
    QLabel* slash = new QLabel(QStringLiteral(" / "), this);
    years = new QComboBox(this);
    for (int y = myBaseYear; y < myBaseYear + 20; ++y)
        years->addItem(QString::number(y));

    row->addWidget(months);
    row->addWidget(slash);
    row->addWidget(years);
    // Done before the boxes are connected below, so construction emits no textChanged().
    setValues(month, year);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(months, &QComboBox::currentIndexChanged, this, &KpValidUntilEdit::emitChanged);
    connect(years, &QComboBox::currentIndexChanged, this, &KpValidUntilEdit::emitChanged);
}

void KpValidUntilEdit::setValues(int month, int year)
{
    if (month >= 1 && month <= 12)
        months->setCurrentIndex(month - 1);
    if (year > 0) {
        const QString text = QString::number(year);
        int index = years->findText(text);
        if (index < 0) {
            // A stored year outside the offered range stays choosable, in its place.
            index = 0;
            // With 2024 to 2043 offered, 2012 goes in at index 0 and 2050 at index 20; a year
            // therefore has to be read from its text, not worked out from index and base year.
            while (index < years->count() && years->itemText(index).toInt() < year)
                ++index;
            years->insertItem(index, text);
        }
        years->setCurrentIndex(index);
    }
}

int KpValidUntilEdit::month() const
{
    return months->currentText().toInt();
}

int KpValidUntilEdit::year() const
{
    return years->currentText().toInt();
}

QString KpValidUntilEdit::text() const
{
    return months->currentText() + QLatin1Char('/') + years->currentText();
}

void KpValidUntilEdit::setText(const QString& text)
{
    // "3/" still gives two parts: month 3 is set, and the empty year converts to 0, which
    // setValues() skips.
    const QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return;
    setValues(parts.at(0).toInt(), parts.at(1).toInt());
}

void KpValidUntilEdit::emitChanged()
{
    emit textChanged(text());
}
