/*
 * Builds two composite editors from plain Qt widgets and reads and writes them as text. Each
 * create function tags a bare QWidget with its kind and gives the inner widgets fixed object
 * names; the readers and writers look those names up again on each call, so no pointers are kept
 * and a renamed child would no longer be found. The writers ignore a widget that lacks the
 * expected children, and the text readers then return an empty string. The legal mark lives in a
 * dynamic property of the single widget, separate from the validators.
 */
#include "KpCustomerFormWidgets.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVariant>

namespace {
const char* const kindProperty = "kpEditorKind";
const char* const legalProperty = "myLegal";
const char* const baseYearProperty = "kpBaseYear";

QString kindOf(const QWidget* widget)
{
    return widget ? widget->property(kindProperty).toString() : QString();
}

QComboBox* box(const QWidget* widget, const char* name)
{
    return widget ? widget->findChild<QComboBox*>(QLatin1String(name)) : nullptr;
}

QLineEdit* field(const QWidget* widget, const char* name)
{
    return widget ? widget->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
}

// Gives 0 for text that is no integer, which setValidUntilValues() takes as "leave this box": "3"
// gives 3, "x" and "" give 0.
int number(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}
} // namespace

namespace KpCustomerForm {

void setLegal(QWidget* widget, bool legal)
{
    if (!widget)
        return;
    const QVariant old = widget->property(legalProperty);
    // A widget without the property goes on even for legal = true, so the first call stores a
    // value that style sheets can match.
    if (old.isValid() && old.toBool() == legal)
        return;
    widget->setProperty(legalProperty, legal);
    // Let the style sheets that select on the property see the change.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

bool isLegal(const QWidget* widget)
{
    if (!widget)
        return false;
    const QVariant value = widget->property(legalProperty);
    // A widget never marked counts as legal; only a stored false makes it illegal.
    return !value.isValid() || value.toBool();
}

// ---------------------------------------------------------------------------------------------
// month and year

QWidget* createValidUntil(QWidget* parent, const QString& objectName, int month, int year)
{
    QWidget* editor = new QWidget(parent);
    editor->setObjectName(objectName);
    editor->setProperty(kindProperty, QStringLiteral("validuntil"));
    const int baseYear = QDate::currentDate().year();
    // The first year is stored with the editor because years are later turned into box indexes by
    // subtracting it; asking for the current date again would shift them if the year changed while
    // the editor is open.
    editor->setProperty(baseYearProperty, baseYear);

    QHBoxLayout* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    QComboBox* months = new QComboBox(editor);
    months->setObjectName(QStringLiteral("month"));
    for (int m = 1; m <= 12; ++m)
        months->addItem(QString::number(m));
    QComboBox* years = new QComboBox(editor);
    years->setObjectName(QStringLiteral("year"));
    for (int y = baseYear; y < baseYear + 20; ++y)
        years->addItem(QString::number(y));
    layout->addWidget(months);
    layout->addWidget(new QLabel(QStringLiteral(" / "), editor));
    layout->addWidget(years);
    // Must follow the naming and filling of both boxes: the call finds them by name and checks the
    // values against their item counts.
    setValidUntilValues(editor, month, year);
    editor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return editor;
}

bool isValidUntil(const QWidget* widget)
{
    return kindOf(widget) == QLatin1String("validuntil");
}

QString validUntilText(const QWidget* widget)
{
    QComboBox* months = box(widget, "month");
    QComboBox* years = box(widget, "year");
    if (!months || !years)
        return QString();
    return months->currentText() + QLatin1Char('/') + years->currentText();
}

void setValidUntilValues(QWidget* widget, int month, int year)
{
    QComboBox* months = box(widget, "month");
    QComboBox* years = box(widget, "year");
    if (!months || !years)
        return;
    if (month != 0 && month >= 1 && month <= months->count())
        months->setCurrentIndex(month - 1);
    // The widget cannot be null here, since box() finds nothing for a null widget.
    const int baseYear = widget->property(baseYearProperty).toInt();
    // With base year 2012, 2015 selects index 3, while 2011 and 2032 (offset 20 of 20 items) leave
    // the box as it is.
    if (year != 0 && year >= baseYear && year - baseYear < years->count())
        years->setCurrentIndex(year - baseYear);
}

void setValidUntilText(QWidget* widget, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return;
    setValidUntilValues(widget, number(parts.at(0)), number(parts.at(1)));
}

// ---------------------------------------------------------------------------------------------
// birthday

QWidget* createBirthday(QWidget* parent, const QString& description, const QString& pattern)
{
    QWidget* editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("birthdayEdit"));
    editor->setProperty(kindProperty, QStringLiteral("birthday"));
    editor->setProperty("kpDescription", description);

    QHBoxLayout* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* names[3] = { "day", "month", "year" };
    const int widths[3] = { 2, 2, 4 };
    QLineEdit* fields[3];
    for (int i = 0; i < 3; ++i) {
        fields[i] = new QLineEdit(editor);
        fields[i]->setObjectName(QLatin1String(names[i]));
        fields[i]->setMaxLength(widths[i]);
        // Room for the field's digits plus 12 pixels: with digits 8 pixels wide, the year field
        // gets 4 * 8 + 12 = 44.
        const int width = fields[i]->fontMetrics().horizontalAdvance(QLatin1Char('9')) * widths[i] + 12;
        fields[i]->setMinimumWidth(width);
        fields[i]->setMaximumWidth(width);
        layout->addWidget(fields[i]);
        if (i < 2)
            layout->addWidget(new QLabel(QStringLiteral("."), editor));
    }
    layout->addStretch(1);

    if (!pattern.isEmpty()) {
        // Attached to no field, as none holds the whole date; birthdayValidator() finds it by its
        // name.
        QRegularExpressionValidator* whole =
            new QRegularExpressionValidator(QRegularExpression(pattern), editor);
        whole->setObjectName(QStringLiteral("birthdayValidator"));
        // "\d{2}\.\d{2}\.\d{4}" yields "\d{2}", "\d{2}" and "\d{4}". Each piece must be a valid
        // expression by itself, so a group may not span a point. With fewer than three pieces the
        // fields stay without validators.
        const QStringList parts = pattern.split(QStringLiteral("\\."));
        if (parts.size() >= 3) {
            for (int i = 0; i < 3; ++i)
                fields[i]->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(parts.at(i)), fields[i]));
        }
    }
    return editor;
}

bool isBirthday(const QWidget* widget)
{
    return kindOf(widget) == QLatin1String("birthday");
}

QString birthdayText(const QWidget* widget)
{
    QLineEdit* day = field(widget, "day");
    QLineEdit* month = field(widget, "month");
    QLineEdit* year = field(widget, "year");
    if (!day || !month || !year)
        return QString();
    // The points are there even when the fields are empty, so a blank editor gives "..", not an
    // empty string.
    return day->text() + QLatin1Char('.') + month->text() + QLatin1Char('.') + year->text();
}

void setBirthdayText(QWidget* widget, const QString& text)
{
    QLineEdit* day = field(widget, "day");
    QLineEdit* month = field(widget, "month");
    QLineEdit* year = field(widget, "year");
    if (!day || !month || !year)
        return;
    // Empty parts are dropped before counting, so "1..1990" has two parts and brings up the
    // placeholders.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() >= 3) {
        day->setText(parts.at(0));
        month->setText(parts.at(1));
        year->setText(parts.at(2));
    } else {
        // setText() does not consult the validator, so letters can appear in fields that accept
        // only typed digits. birthdayText() then returns "DD.MM.YYYY".
        day->setText(QStringLiteral("DD"));
        month->setText(QStringLiteral("MM"));
        year->setText(QStringLiteral("YYYY"));
    }
}

QRegularExpressionValidator* birthdayValidator(const QWidget* widget)
{
    // Null also for an editor created with an empty pattern.
    return widget ? widget->findChild<QRegularExpressionValidator*>(
                        QStringLiteral("birthdayValidator"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void setBirthdayLegal(QWidget* widget, bool legal)
{
    // A missing field comes back as null, which setLegal() ignores.
    setLegal(field(widget, "day"), legal);
    setLegal(field(widget, "month"), legal);
    setLegal(field(widget, "year"), legal);
}

} // namespace KpCustomerForm
