#include "KpTR.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {

struct TrState
{
    bool firstCall = true;
    QString language;
};

QMutex& trMutex()
{
    static QMutex mutex;
    return mutex;
}

TrState& trState()
{
    static TrState s;
    return s;
}

// The configured source language of the installation.
QString configuredSourceLanguage()
{
    return QString();
}

QString keptLanguage()
{
    QMutexLocker lock(&trMutex());
    TrState& s = trState();
    if (s.firstCall) {
        s.language = configuredSourceLanguage();
        s.firstCall = false;
    }
    return s.language;
}

} // namespace

QString KpTR::TRANSLATE(const QString& english, const QString& german)
{
    if (keptLanguage() == QLatin1String("de")) {
        if (german.startsWith(QLatin1Char('@')))
            return german.mid(1);
        return german;
    }
    return english;
}

QString KpTR::TRANSLATE(const QString& text)
{
    return TRANSLATE(text, text);
}

void KpTR::setSourceLanguage(const QString& language)
{
    QMutexLocker lock(&trMutex());
    trState().language = language;
    trState().firstCall = false;
}

void KpTR::resetSourceLanguage()
{
    QMutexLocker lock(&trMutex());
    trState().language.clear();
    trState().firstCall = true;
}

QString KpTR::sourceLanguage()
{
    return keptLanguage();
}
