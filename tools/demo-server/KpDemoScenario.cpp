/*
 * Picks the scripted answer for a call by scanning the rule file from the top until one rule
 * matches. Both entry points share one search and differ only in whether it uses up a call of the
 * rule. Use counts are held by line number and restart when the file's content differs from the
 * last read. A mutex covers the whole search.
 */
#include "KpDemoScenario.h"

#include <QFile>
#include <QStringList>

KpDemoScript KpDemoScenario::next(const QString &operation)
{
    return find(operation, true);
}

KpDemoScript KpDemoScenario::peek(const QString &operation)
{
    return find(operation, false);
}

KpDemoScript KpDemoScenario::find(const QString &operation, bool count)
{
    std::lock_guard<std::mutex> locked(myLock);
    QFile file(myPath);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.read(1024 * 1024);
    if (content != myContent) {
        myContent = content;
        myUsed.clear();
    }
    const QList<QByteArray> lines = content.split('\n');
    myUsed.resize(lines.size());
    const bool isFile = operation.startsWith(QLatin1String("GET "));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        const QString op = f.value(0).trimmed();
        if (op != operation && !(op == QLatin1String("*") && !isFile))
            continue;
        const QString times = f.value(4).trimmed();
        // With times 2 the rule passes at counts 0 and 1 and is skipped at 2. Text that is no
        // number converts to 0, so such a rule never answers.
        if (!times.isEmpty() && myUsed.at(i) >= times.toInt())
            continue;
        // The position is cast to Action below, so this list must keep the enum's order: "drop" is
        // 5, as is Drop. Unknown words give -1, an empty field 0.
        static const QStringList actions = { QString(), QStringLiteral("code"), QStringLiteral("codesession"),
                                             QStringLiteral("fault"), QStringLiteral("noreturncode"),
                                             QStringLiteral("drop"), QStringLiteral("delay"), QStringLiteral("http"),
                                             QStringLiteral("addresses"), QStringLiteral("stall"),
                                             QStringLiteral("die"), QStringLiteral("files"),
                                             QStringLiteral("lost") };
        const int action = actions.indexOf(f.value(1).trimmed().toLower());
        if (action <= 0)
            continue;
        if (count)
            ++myUsed[i];
        KpDemoScript script;
        script.action = KpDemoScript::Action(action);
        script.value = f.value(2).trimmed();
        script.text = f.value(3);
        return script;
    }
    return KpDemoScript();
}
