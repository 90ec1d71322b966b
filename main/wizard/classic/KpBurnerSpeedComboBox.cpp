/*
 * Fills the list from the burner found by name and hands the chosen speed back to it. Between
 * readSpeed() and setSpeed() only the burner's name is kept, and setSpeed() looks the burner up
 * again, so a choice does nothing once no burner of that name is found.
 */
#include "KpBurnerSpeedComboBox.h"

#include "KpCDBurner.h"
#include "KpMessageBox.h"
#include "KpTR.h"

#include <QtCore/QRegularExpression>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpBurnerSpeedComboBox::tr(english), KpBurnerSpeedComboBox::tr(german));
}

} // namespace

KpBurnerSpeedComboBox::KpBurnerSpeedComboBox(QWidget* parent, const char* name) : QComboBox(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    connect(this, &QComboBox::textActivated, this, &KpBurnerSpeedComboBox::setSpeed);
    readSpeed(QStringLiteral("none"));
}

KpBurnerSpeedComboBox::~KpBurnerSpeedComboBox() = default;

void KpBurnerSpeedComboBox::readSpeed(const QString& burnerName)
{
    myBurnerName = burnerName;
    clear();
    KpCDBurner* burner = KpCDBurner::burner(burnerName);
    if (!burner) {
        addItem(tr2("No cd writer selected", "@Es wurde kein Brenner ausgewaehlt"));
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const int maximum = burner->maxWriteSpeed();
    if (maximum <= 0) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Speedcheck failed.", "@Geschwindigkeitsprüfung fehlgeschlagen."),
            tr2("Speed couldn´t be determined: myMaxSpeed=",
                "@Geschwindigkeit konnte nicht festgestellt werden: myMaxSpeed=")
                + QString::number(maximum),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QString times = tr2("times", "@ fach");
    QList<int> speeds = {1, 2};
    // The maximum is left out here and appended below unless it is already listed: 10 gives 1, 2,
    // 4, 8, 10, and 2 gives just 1, 2.
    for (int speed = 4; speed < maximum; speed += 4)
        speeds << speed;
    if (!speeds.contains(maximum))
        speeds << maximum;
    for (int speed : speeds)
        addItem(QString::number(speed) + times);
    // With a maximum of 16 the six entries put index 4, speed 12, in front.
    setCurrentIndex(qMax(0, count() - 2));
    // textActivated comes only from the user's choice, not from setCurrentIndex(), so the
    // preselected speed is handed over here.
    setSpeed(currentText());
}

void KpBurnerSpeedComboBox::setSpeed(const QString& entry)
{
    KpCDBurner* burner = KpCDBurner::burner(myBurnerName);
    static const QRegularExpression digits(QStringLiteral("^\\d+"));
    const QRegularExpressionMatch match = digits.match(entry);
    if (burner && match.hasMatch())
        burner->setWriteSpeed(match.captured(0).toInt());
}
