#include "KpDataResource.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtXml/QDomDocument>

namespace fun_040904 {

void KpDataResource::paintThumbBackgroundGradient(QPainter& painter) const
{
    const QRectF window(painter.window());
    QLinearGradient gradient(window.bottomLeft(), window.topRight());
    gradient.setColorAt(0, QColor(0, 0, 0));
    gradient.setColorAt(1, QColor(255, 255, 255));
    painter.fillRect(window, QBrush(gradient));
}

KpVarnLayoutElement KpDataResource::resourceFileElement(const QString& folder,
                                                        const QString& fileName,
                                                        const QString& tag)
{
    static QList<QDomDocument> documents; // the elements live as long as the process
    QDomDocument document;
    QFile file(folder + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file) ||
        document.documentElement().isNull())
        document.setContent(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + tag +
                            QStringLiteral("/>"));
    if (documents.size() > 16)
        documents.removeFirst();
    documents << document;
    return KpVarnLayoutElement(document.documentElement());
}

} // namespace fun_040904
