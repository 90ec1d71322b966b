#ifndef KPTR_H
#define KPTR_H

#include <QtCore/QString>

// The bilingual text rule: every user-visible text is given in English and in German, the
// German marked by a leading "@". Callers pass both through tr() first.
class KpTR
{
public:
    // The German text (without one leading "@") when the configured source language is
    // exactly "de", else the English text. The language is read on the first call.
    static QString TRANSLATE(const QString& english, const QString& german);
    static QString TRANSLATE(const QString& text);

    // Fixes the source language instead of reading it from the application configuration
    // (start-up before the configuration exists, tests).
    static void setSourceLanguage(const QString& language);
    // Forgets the kept language; the next call reads the configuration again.
    static void resetSourceLanguage();
    // The language TRANSLATE currently uses (reads it when not yet known).
    static QString sourceLanguage();

private:
    KpTR() = delete;
};

#endif // KPTR_H
