#include "KpFontTools.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFontDialog>

#include "KpDialogs.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

KpFontTools* KpFontTools::instance()
{
    static KpFontTools* tools = new KpFontTools();
    return tools;
}

double KpFontTools::pointsPerUnit()
{
    static const double scale = [] {
        KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
        const double factor = host ? host->unitConversionFactor() : 2.54;
        const double ptPerMm = 72.0 / (factor * 10.0);
        return KpPluginConfig::instance()->dpiCorrectionFactor() * ptPerMm;
    }();
    return scale;
}

namespace {

// The font's whole point size; a font set in pixels is converted at the screen's logical
// resolution (96 dots per inch without a screen).
int wholePointSize(const QFont& font)
{
    if (font.pointSize() > 0 || font.pixelSize() <= 0)
        return font.pointSize();
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            ? QGuiApplication::primaryScreen()
            : nullptr;
    const double dpi = screen && screen->logicalDotsPerInchY() > 0
                           ? screen->logicalDotsPerInchY()
                           : 96.0;
    return qRound(font.pixelSize() * 72.0 / dpi);
}

} // namespace

QFont KpFontTools::convertFont(const QFont& font, bool toUserPoints)
{
    QFont result(font);
    const double factor = toUserPoints ? 0.1 : 10.0;
    result.setPointSize(qMax(1, int(wholePointSize(font) * factor)));
    return result;
}

bool KpFontTools::isOutline(const QFont& font)
{
    // Judged by the font the text is drawn with: a family this computer lacks (Times on most
    // desktops) is drawn and printed with a substitute, which is what the print will show.
    const QFontInfo drawn(font);
    const QString family = drawn.family().isEmpty() ? font.family() : drawn.family();
    // A style the family lacks (a slanted or emboldened regular) is made from its other styles.
    const QString style = QFontDatabase::styleString(drawn);
    if (!QFontDatabase::styles(family).contains(style))
        return QFontDatabase::isSmoothlyScalable(family);
    return QFontDatabase::isSmoothlyScalable(family, style);
}

QRectF KpFontTools::textBoundingRect(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).boundingRect(text);
}

void KpFontTools::drawText(QPainter* painter, const QPointF& baseline, const QString& text,
                           const QFont& font)
{
    if (!painter || text.isEmpty())
        return;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1.0e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (!line.isValid())
        return;
    layout.draw(painter, QPointF(baseline.x(), baseline.y() - line.ascent()));
}

QFont KpFontTools::selectFont(bool& ok, const QFont& initial)
{
    // The dialog opens at the family the text is really drawn with: a family this computer
    // lacks (Times, drawn as its substitute) would otherwise open it at another entry.
    const QString drawn = QFontInfo(initial).family();
    QFont shown(initial);
    if (!drawn.isEmpty() && drawn != initial.family())
        shown.setFamilies(QStringList(drawn));
    // Qt's dialog finds the style by its name. A font without one, in a family whose upright
    // style is not called "Normal" (DejaVu's "Book"), would open at the first style of the list,
    // often an oblique or condensed one, and a customer who changes only the size would get
    // it. The dialog opens at the style the text is drawn with.
    if (shown.styleName().isEmpty())
        shown.setStyleName(QFontInfo(shown).styleName());
    // Qt's own dialog on every desktop: its list is the one the grainy-font check knows.
    QFont chosen = KpDialogs::font(&ok, shown, QApplication::activeWindow(), QString(),
                                   QFontDialog::DontUseNativeDialog);
    // The family left as it was shown is the text's own family, not its substitute.
    if (ok && chosen.family() == shown.family())
        chosen.setFamilies(initial.families());
    // A style left as it was shown is the text's own: weight and slant say it, as before.
    if (ok && initial.styleName().isEmpty() && chosen.styleName() == shown.styleName())
        chosen.setStyleName(QString());
    // Only an accepted choice is worth a warning.
    if (ok && !isOutline(chosen)) {
        QStringList usable;
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isSmoothlyScalable(family))
                usable << family;
        }
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Warning,
            KpProductPluginFacade::translate(QObject::tr("Bad Font Quality"),
                                             QObject::tr("@Schlechte Schriftqualität")),
            KpPLUGIN::KpMessageText::fill(
                KpProductPluginFacade::translate(
                    QObject::tr("This Font '%1' will look very grainy in print. We strongly "
                                "recommend to choose a different font."),
                    QObject::tr("@Diese Schrift '%1' wird im Druck sehr pixelig aussehen. Wir "
                                "empfehlen dringend, eine andere Schrift zu wählen.")),
                chosen.family()),
            QMessageBox::Ok, QMessageBox::Ok);
        box.setDetailedText(KpProductPluginFacade::translate(
                                QObject::tr("The following font should work:\n"),
                                QObject::tr("@Folgende Schriften sollten besser sein:\n")) +
                            usable.join(QLatin1Char('\n')));
        box.exec();
    }
    return chosen;
}

} // namespace fun_040904
