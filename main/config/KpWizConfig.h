#ifndef KPWIZCONFIG_H
#define KPWIZCONFIG_H

#include <QtCore/QString>
#include <QtXml/QDomElement>

class KpWizConfigPage;

// The page graph of one order wizard: the first `wizard` element of the application
// configuration whose attribute `type` is the asked kind ("net", "cd", "resume"), together
// with the wizard's style entry of `widgetstyles`. A null element when the configuration has
// no such wizard; the caller then uses its classic wizard.
class KpWizConfig : public QDomElement
{
public:
    KpWizConfig(const QString& type, const QString& styleName);
    KpWizConfig(const KpWizConfig& other) = default;
    KpWizConfig& operator=(const KpWizConfig& other) = default;
    virtual ~KpWizConfig();

    // The first `wizard` child of the configuration's root with that type (exact); a null
    // element and a log line when there is none.
    static QDomElement wizardElement(const QString& type);
    // The first child of `widgetstyles` whose tag name is name; null when there is none.
    static QDomElement wizardStyleElement(const QString& name);

    QDomElement styleElement() const { return myStyle; }
    KpWizConfigPage firstPage() const;
    // The wizard element's own attribute, trimmed, lower-cased, as a decimal integer; the
    // default when missing or not a number.
    int attributeToInt(const QString& name, int defaultValue) const;

private:
    QDomElement myStyle;
};

// One `page` element of a wizard. Attributes are inherited: a page that lacks one takes the
// value of its nearest enclosing page (never of the wizard element). An attribute that is
// present but empty counts as present.
class KpWizConfigPage : private QDomElement
{
public:
    explicit KpWizConfigPage(const QDomElement& element = QDomElement());
    KpWizConfigPage(const KpWizConfigPage& other) = default;
    KpWizConfigPage& operator=(const KpWizConfigPage& other) = default;
    virtual ~KpWizConfigPage();

    using QDomElement::isNull;
    const QDomElement& element() const { return *this; }

    KpWizConfigPage nextPage() const;     // next sibling page; null after the last
    KpWizConfigPage firstSubPage() const; // first page inside this one; null when none

    QString attribute(const QString& name, const QString& defaultValue) const;
    QString normAttr(const QString& name) const;
    int attributeToInt(const QString& name, int defaultValue) const;
    static int attributeToInt(const QDomElement& element, const QString& name, int defaultValue);
    bool attributeToBool(const QString& name, bool defaultValue) const;

    QString type() const;
    int step() const;
    int bannerstep() const;
    bool isFinal() const;
    int next() const;
    int next(const QString& answer) const;
};

#endif // KPWIZCONFIG_H
