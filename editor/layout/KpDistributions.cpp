/*
 * Turns the weighted value elements of a configuration into cumulative tables and answers draws
 * from them with one uniform random number. value() first has insertValueDistribution() build the
 * name's table and note its dependency, then either draws afresh or returns the number kept for
 * that dependency. Kept numbers live in myValues, grouped by dependency, until clearValues() drops
 * the group; the tables themselves stay.
 */
#include "KpDistributions.h"

#include <QtCore/QDebug>

#include "KpRandom.h"

namespace fun_040904 {

KpDistributions::~KpDistributions() = default;

void KpDistributions::insertValueDistribution(const QString& name, double defaultValue) const
{
    if (myDistributions.contains(name))
        return;

    const QDomElement config = configElement();
    QDomElement group = config.firstChildElement(name + QLatin1Char('s'));
    if (group.isNull())
        group = config;

    const QString dependencyText = group.attribute(QStringLiteral("dependency"),
                                                   QStringLiteral("single"));
    DependencyType dependency = Single;
    if (dependencyText == QLatin1String("try")) {
        dependency = Try;
    } else if (dependencyText == QLatin1String("use")) {
        dependency = Use;
    } else if (dependencyText != QLatin1String("single")) {
        qWarning().noquote() << "KpDistributions::insertValueDistribution WARNING Distribution of "
                             << name << "has unknown dependency type " << dependencyText
                             << "in template" << configPath();
    }
    myDependencies.insert(name, dependency);

    double defaultV = defaultValue;
    double sum = 0.0;
    QMap<double, double> probabilities;
    for (QDomElement e = group.firstChildElement(name); !e.isNull();
         e = e.nextSiblingElement(name)) {
        bool ok = false;
        double v = e.attribute(QStringLiteral("value")).toDouble(&ok);
        if (!ok)
            v = defaultV;
        const QString probabilityText =
            e.attribute(QStringLiteral("probability"), QStringLiteral("default"));
        if (probabilityText == QLatin1String("default")) {
            // Each element without a probability replaces the default so far, so the last one gets
            // the remainder. An element with an unreadable value takes the default known at that
            // point, which makes document order matter.
            defaultV = v;
            continue;
        }
        double p = probabilityText.toDouble(&ok);
        if (!ok)
            p = 1.0;
        if (p < 0) {
            qWarning().noquote() << "KpDistributions::value WARNING --- Value " << v << " of "
                                 << name << "has  probability < 0 (" << p
                                 << "). Setting it to 0. " << "In template " << configPath();
            p = 0;
        }
        probabilities[v] = p;
        sum += p;
    }
    if (sum > 1) {
        qWarning().noquote() << "KpDistributions::value WARNING --- Values of " << name
                             << "have total probability > 1 (" << sum << ") in template "
                             << configPath();
        sum = 1;
    }
    // With value 2 at probability 0.3 and value 5 without one, sum is 0.3 and 5 receives 0.7.
    probabilities[defaultV] = 1.0 - sum;

    QMap<double, double> table;
    double acc = 0.0;
    for (auto it = probabilities.cbegin(); it != probabilities.cend(); ++it) {
        // An entry of probability 0 would have the same bound as the one before it and overwrite
        // that value in the table.
        if (it.value() > 0) {
            acc += it.value();
            table.insert(acc, it.key());
        }
    }
    myDistributions.insert(name, table);
}

double KpDistributions::drawFrom(const QString& name) const
{
    const QMap<double, double>& table = myDistributions[name];
    if (table.isEmpty())
        return 0.0;
    const double r = random();
    // The first bound not below r decides: with the bounds 0.3 for 2 and 1.0 for 5, a draw of 0.2
    // gives 2 and a draw of 0.5 gives 5.
    const auto it = table.lowerBound(r);
    // A draw beyond the last bound (rounding) takes the last entry.
    return it == table.cend() ? table.last() : it.value();
}

double KpDistributions::value(const QString& name, double defaultValue) const
{
    insertValueDistribution(name, defaultValue);
    const DependencyType type = myDependencies.value(name, Single);
    if (type == Single)
        return drawFrom(name);
    // The type is Try or Use here. The reference stays valid across drawFrom(), which does not
    // touch myValues.
    QHash<QString, double>& kept = myValues[type];
    const auto it = kept.constFind(name);
    if (it != kept.constEnd())
        return it.value();
    const double v = drawFrom(name);
    kept.insert(name, v);
    return v;
}

void KpDistributions::clearValues(DependencyType type) const
{
    myValues.remove(type);
}

double KpDistributions::random() const
{
    return KpRandom::draw();
}

} // namespace fun_040904
