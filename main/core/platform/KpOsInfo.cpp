/*
 * Passes on the replacement query's answer when one is set, otherwise true; the readable name
 * comes from Qt.
 */
#include "KpOsInfo.h"

#include <QtCore/QSysInfo>

namespace {

std::function<bool()>& supportedQuery()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

bool KpOsInfo::isSupported()
{
    if (supportedQuery())
        return supportedQuery()();
    return true;
}

void KpOsInfo::setSupportedQuery(std::function<bool()> query)
{
    supportedQuery() = std::move(query);
}

QString KpOsInfo::name()
{
    return QSysInfo::prettyProductName();
}
