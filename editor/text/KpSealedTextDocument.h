#ifndef KPSEALEDTEXTDOCUMENT_H
#define KPSEALEDTEXTDOCUMENT_H

// A text document that loads nothing: pictures and style sheets that rich text from a
// template, a product file or the clipboard names never reach local files or devices. Every
// document that shows or edits such text (the text box, its dialog, the in-place editor)
// uses one.

#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

namespace fun_040904 {

class KpSealedTextDocument : public QTextDocument
{
public:
    explicit KpSealedTextDocument(QObject* parent) : QTextDocument(parent) {}

protected:
    // A picture is answered with a small grey placeholder: Qt's picture handler would
    // otherwise read the named file itself when the document gives it nothing.
    QVariant loadResource(int type, const QUrl&) override
    {
        if (type != ImageResource)
            return QVariant();
        static const QImage placeholder = [] {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(Qt::gray);
            painter.drawRect(0, 0, 15, 15);
            painter.drawLine(0, 0, 15, 15);
            painter.drawLine(0, 15, 15, 0);
            return image;
        }();
        return placeholder;
    }
};

} // namespace fun_040904

#endif // KPSEALEDTEXTDOCUMENT_H
