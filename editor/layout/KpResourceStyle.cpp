#include "KpResourceStyle.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include "KpProductPluginFactory.h"
#include "KpResourceFactory.h"

namespace fun_040904 {

KpResourceStyle::KpResourceStyle(const QDir& dir) : KpResource(dir) {}

KpResourceStyle::~KpResourceStyle() = default;

QString KpResourceStyle::configPath() const
{
    return absoluteFilePath(QStringLiteral("style.xml"));
}

QDomElement KpResourceStyle::configElement() const
{
    if (!myRead) {
        myRead = true;
        QFile file(configPath());
        if (file.open(QIODevice::ReadOnly)) {
            QString message;
            int line = 0;
            int column = 0;
            if (!myDocument.setContent(&file, &message, &line, &column)) {
                qWarning().noquote() << "KpResourceStyle::configElement WARNING parse Error"
                                     << " line " << line << " col " << column << " Msg: "
                                     << message << "file: " << configPath();
                myDocument = QDomDocument();
            }
        }
        const QDomElement root = myDocument.documentElement();
        QDomElement group = root.firstChildElement(QStringLiteral("templates"));
        if (group.isNull())
            group = root;
        int number = 0;
        for (QDomElement e = group.firstChildElement(QStringLiteral("template")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("template"))) {
            ++number;
            e.setAttribute(QStringLiteral("value"), number);
            myTemplatePaths.insert(number, e.attribute(QStringLiteral("path")));
        }
    }
    return myDocument.documentElement();
}

bool KpResourceStyle::rangeIsPageGroup() const
{
    return configElement().firstChildElement(QStringLiteral("templates"))
               .attribute(QStringLiteral("range")) == QLatin1String("pagegroup");
}

KpResourcePageTemplate* KpResourceStyle::pageTemplate() const
{
    configElement();
    const double v = value(QStringLiteral("template"), 0.0);
    const QString reference = myTemplatePaths.value(v);
    const QString path =
        KpProductPluginFactory::exists()
            ? KpProductPluginFactory::instance()->absolutePathOfMainProgramWorkingDirSubPath(
                  reference)
            : QString();
    KpResourcePageTemplate* result =
        path.isEmpty() ? nullptr
                       : KpResourceFactory::instance()->tryCreateResourcePageTemplate(path, nullptr);
    if (!result)
        qWarning().noquote() << QStringLiteral("KpResourceStyle::pageTemplate -- resource (%1) not found.")
                                    .arg(path);
    return result;
}

} // namespace fun_040904
