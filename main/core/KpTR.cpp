/*
 * Picks the English or the German text by a language that is read from the configuration once and
 * then kept. One mutex guards the kept state, but it is released during the read.
 */
#include "KpTR.h"

#include "KpApplicationConfig.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {

struct TrState
{
    bool firstCall = true;
    bool reading = false;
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

QString keptLanguage()
{
    {
        QMutexLocker lock(&trMutex());
        TrState& s = trState();
        if (!s.firstCall)
            return s.language;
        // Texts asked for while the configuration itself is being read come out in English.
        if (s.reading)
            return QString();
        // The flag is shared by all threads, so another thread asking during the read gets English
        // too.
        s.reading = true;
    }
    // Called without the lock: the mutex is not recursive, so a text requested during the read
    // would block here.
    const QString language = KpApplicationConfig::instance()->trSourceLanguage();
    QMutexLocker lock(&trMutex());
    TrState& s = trState();
    s.reading = false;
    // If setSourceLanguage() ran during the read, its language stays.
    if (s.firstCall) {
        s.language = language;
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
