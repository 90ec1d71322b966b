#ifndef KPCUSTOMERFORMWIDGETS_H
#define KPCUSTOMERFORMWIDGETS_H

#include <QString>

class QObject;
class QRegularExpressionValidator;
class QWidget;

// The editors of the customer forms that are more than one plain Qt widget: the month and
// year editor of a card's validity ("validuntilEdit") and the three-field birthday editor
// ("birthdayEdit"), together with the legal/illegal mark that the style sheets select on
// (the property "myLegal").  Built on plain Qt widgets; the editors are recognised by the
// property "kpEditorKind".
// TODO(main/ui): switch to KpValidUntilEdit, KpBirthdayEdit and KpLineEdit::setLegal when the
// common form widgets exist; the calls below keep their meaning.
namespace KpCustomerForm {

// Marks a widget legal or illegal; nothing happens when the mark does not change.
void setLegal(QWidget* widget, bool legal);
bool isLegal(const QWidget* widget);

// Month (1..12) and year (this year and the next 19) chooser; month or year 0 leaves that
// box at its first item.  Its text is "<month>/<year>", for example "3/2012".
QWidget* createValidUntil(QWidget* parent, const QString& objectName, int month, int year);
bool isValidUntil(const QWidget* widget);
QString validUntilText(const QWidget* widget);
// "<month>/<year>": exactly two parts set the boxes (a part that is no number leaves its box);
// any other text changes nothing.
void setValidUntilText(QWidget* widget, const QString& text);
void setValidUntilValues(QWidget* widget, int month, int year);

// Day, month and year fields read and written as "DD.MM.YYYY".  The validator (owned by the
// editor) checks the whole text; its pattern split at "\." gives the fields' own validators.
QWidget* createBirthday(QWidget* parent, const QString& description, const QString& pattern);
bool isBirthday(const QWidget* widget);
QString birthdayText(const QWidget* widget);
// Three or more parts between points fill the fields; otherwise they show "DD", "MM", "YYYY".
void setBirthdayText(QWidget* widget, const QString& text);
QRegularExpressionValidator* birthdayValidator(const QWidget* widget);
// Marks the three fields.
void setBirthdayLegal(QWidget* widget, bool legal);

} // namespace KpCustomerForm

#endif // KPCUSTOMERFORMWIDGETS_H
