#ifndef KPDISTRIBUTIONS_H
#define KPDISTRIBUTIONS_H

// Named value distributions written by template authors into a configuration element, and
// draws from them.
//
// For a name N the values are the elements N below an element "Ns" of the configuration
// element (or below the configuration element itself). Each value element has "value" and
// "probability"; a "probability" of "default" (or none at all) makes its value the default,
// which receives whatever probability is left over to 1. The group element's "dependency"
// says how long a drawn value stays fixed: "single" (never), "try" (until clearValues(Try)),
// "use" (until clearValues(Use)).
//
// A distribution is built on its first draw and never rebuilt, so the default value given
// with the first draw of a name is the one that counts. The tables are caches filled from
// const calls.

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtXml/QDomElement>

namespace fun_040904 {

class KpDistributions
{
public:
    enum DependencyType { Single = 0, Try = 1, Use = 2 };

    KpDistributions() = default;
    virtual ~KpDistributions();

    virtual QDomElement configElement() const = 0;
    virtual QString configPath() const = 0;

    // A value drawn from the distribution of the name (built with the default value first).
    double value(const QString& name, double defaultValue) const;
    void insertValueDistribution(const QString& name, double defaultValue) const;
    void clearValues(DependencyType type) const;
    // A uniform draw in [0, 1) of the process's generator (KpRandom).
    double random() const;

    // The cumulative table of a built distribution: upper bound → value.
    QMap<double, double> cumulativeTable(const QString& name) const
    {
        return myDistributions.value(name);
    }
    DependencyType dependency(const QString& name) const
    {
        return myDependencies.value(name, Single);
    }

private:
    double drawFrom(const QString& name) const;

    mutable QHash<QString, QMap<double, double>> myDistributions;
    mutable QHash<int, QHash<QString, double>> myValues;
    mutable QHash<QString, DependencyType> myDependencies;
};

} // namespace fun_040904

#endif // KPDISTRIBUTIONS_H
