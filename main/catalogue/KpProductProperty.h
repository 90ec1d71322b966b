#ifndef KPPRODUCTPROPERTY_H
#define KPPRODUCTPROPERTY_H

#include <QMap>
#include <QString>

/** The value of one property of one product variant. */
class KpProductProperty
{
public:
    KpProductProperty(const QString& name, const QString& value, bool isMutable,
                      const QString& internalName, int sort)
        : name(name), value(value), isMutable(isMutable), internalName(internalName), sort(sort)
    {
    }

    /** True when a is listed before b (smaller sort number). */
    static bool propertyLessThan(const KpProductProperty* a, const KpProductProperty* b)
    {
        return a->sort < b->sort;
    }

    /** Mutable outside the product editor: a page count is changed only inside it. */
    bool isMutableInMain() const { return isMutable && internalName != QLatin1String("pages"); }

    QString name;
    QString value;
    bool isMutable;
    QString internalName;
    int sort;
};

/** Property name -> property record; the product owns the records. */
typedef QMap<QString, KpProductProperty*> KpProductPropertyMap;

#endif // KPPRODUCTPROPERTY_H
