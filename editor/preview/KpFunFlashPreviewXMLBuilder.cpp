/*
 * Parses the XML template named in the values and returns it freshly serialised, with an empty
 * string for each way this can fail.
 */
#include "KpFunFlashPreviewXMLBuilder.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

namespace fun_040904 {

KpFunFlashPreviewXMLBuilder::KpFunFlashPreviewXMLBuilder() = default;

KpFunFlashPreviewXMLBuilder::~KpFunFlashPreviewXMLBuilder() = default;

QString KpFunFlashPreviewXMLBuilder::buildAll(QMap<QString, QStringList> values)
{
    const QStringList templates = values.value(QStringLiteral("xmltemplate"));
    if (templates.isEmpty())
        return QString();
    QFile file(templates.first());
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "KpFunFlashPreviewXMLBuilder::buildAll --- cannot read"
                           << templates.first();
        return QString();
    }
    QString error;
    // setContent replaces whatever the document held, so buildAll can be called again.
    if (!myDocument.setContent(&file, &error)) {
        qDebug().noquote() << "KpFunFlashPreviewXMLBuilder::buildAll --- not XML:"
                           << templates.first() << error;
        // Cleared so that document() does not hand out remains of a failed parse.
        myDocument.clear();
        return QString();
    }
    return myDocument.toString(1);
}

} // namespace fun_040904
