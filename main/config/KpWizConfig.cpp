/*
 * Reads the description of a wizard and its nested pages from the application's XML configuration.
 * A wizard is looked up by type, and its pages are then walked with firstPage(), nextPage() and
 * firstSubPage() until a null element marks the end. The page getters go through one lookup that
 * falls back to enclosing pages, so a setting on an outer page also holds for the pages inside it.
 */
#include "KpWizConfig.h"

#include "KpApplicationConfig.h"

#include <QtCore/QDebug>

namespace {
const QString pageTag = QStringLiteral("page");

// Text that is not wholly a decimal number, such as "1.5" or "0x10", and numbers too large for an
// int give the default.
int readInt(const QString& text, int defaultValue)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}
} // namespace

// --- KpWizConfig ----------------------------------------------------------------------------

KpWizConfig::KpWizConfig(const QString& type, const QString& styleName)
    : QDomElement(wizardElement(type)), myStyle(wizardStyleElement(styleName))
{
}

KpWizConfig::~KpWizConfig() = default;

QDomElement KpWizConfig::wizardElement(const QString& type)
{
    const QDomElement root = KpApplicationConfig::instance()->rootElement();
    if (!root.isNull()) {
        for (QDomElement w = root.firstChildElement(QStringLiteral("wizard")); !w.isNull();
             w = w.nextSiblingElement(QStringLiteral("wizard"))) {
            // The match is exact, including case, and the first wizard of that type wins.
            if (w.attribute(QStringLiteral("type")) == type)
                return w;
        }
    }
    qDebug().noquote() << "KpWizConfig::wizardElement WARNING No element of type " + type
                              + " found. Returning Null-Element.";
    return QDomElement();
}

QDomElement KpWizConfig::wizardStyleElement(const QString& name)
{
    return KpApplicationConfig::instance()->widgetStyles().firstChildElement(name);
}

KpWizConfigPage KpWizConfig::firstPage() const
{
    return KpWizConfigPage(firstChildElement(pageTag));
}

int KpWizConfig::attributeToInt(const QString& name, int defaultValue) const
{
    if (isNull() || !hasAttribute(name))
        return defaultValue;
    // Looks at the wizard element alone, as there is no enclosing page to inherit from.
    return readInt(QDomElement::attribute(name).trimmed().toLower(), defaultValue);
}

// --- KpWizConfigPage --------------------------------------------------------------------

KpWizConfigPage::KpWizConfigPage(const QDomElement& element)
    : QDomElement(element)
{
}

KpWizConfigPage::~KpWizConfigPage() = default;

KpWizConfigPage KpWizConfigPage::nextPage() const
{
    if (isNull())
        return KpWizConfigPage();
    // Elements with other tags between the pages are passed over, and after the last page the
    // result is null.
    return KpWizConfigPage(nextSiblingElement(pageTag));
}

KpWizConfigPage KpWizConfigPage::firstSubPage() const
{
    if (isNull())
        return KpWizConfigPage();
    return KpWizConfigPage(firstChildElement(pageTag));
}

QString KpWizConfigPage::attribute(const QString& name, const QString& defaultValue) const
{
    for (QDomElement e = *this; !e.isNull(); e = e.parentNode().toElement()) {
        if (e.tagName() != pageTag)
            break; // the wizard element or the root: nothing is inherited from there
        // Presence counts, not content: an empty attribute on an inner page hides the outer page's
        // value, and the number getters then use their default.
        if (e.hasAttribute(name))
            return e.attribute(name);
    }
    return defaultValue;
}

QString KpWizConfigPage::normAttr(const QString& name) const
{
    return attribute(name, QString()).trimmed().toLower();
}

int KpWizConfigPage::attributeToInt(const QString& name, int defaultValue) const
{
    const QString text = normAttr(name);
    if (text.isEmpty())
        return defaultValue;
    return readInt(text, defaultValue);
}

int KpWizConfigPage::attributeToInt(const QDomElement& element, const QString& name,
                                    int defaultValue)
{
    return KpWizConfigPage(element).attributeToInt(name, defaultValue);
}

bool KpWizConfigPage::attributeToBool(const QString& name, bool defaultValue) const
{
    // Any text other than the one that reverses the default leaves it in force, so "yes" gives
    // true with a default of true and false with a default of false.
    const QString text = normAttr(name);
    if (defaultValue)
        return text != QLatin1String("false");
    return text == QLatin1String("true");
}

QString KpWizConfigPage::type() const { return normAttr(QStringLiteral("type")); }
int KpWizConfigPage::step() const { return attributeToInt(QStringLiteral("step"), 0); }
int KpWizConfigPage::bannerstep() const { return attributeToInt(QStringLiteral("bannerstep"), 0); }
bool KpWizConfigPage::isFinal() const { return attributeToBool(QStringLiteral("is_final"), false); }
// A page with step 4 and no next leads to 5. Since next is inherited as well, an outer page's next
// of 7 wins over the inner page's own step plus one.
int KpWizConfigPage::next() const { return attributeToInt(QStringLiteral("next"), step() + 1); }

int KpWizConfigPage::next(const QString& answer) const
{
    // For the answer "yes" the attribute next_yes decides. If it is absent or not a number, the
    // page's general next() applies. Attribute names are case-sensitive, so the answer must be
    // spelled as in the configuration.
    return attributeToInt(QStringLiteral("next_") + answer, next());
}
