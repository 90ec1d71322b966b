#ifndef KPHEADERWIDGET_H
#define KPHEADERWIDGET_H

#include "KpControllerWidget.h"

class QPixmap;

// The header bar of the main window: a banner of three pictures of the lab (left, stretched
// middle, right) chosen by the current product line, with the button panel "header" laid
// over it.
class KpHeaderWidget : public KpControllerWidget
{
    Q_OBJECT
public:
    explicit KpHeaderWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~KpHeaderWidget() override;

    // The banner picture of that name for the current product line, else the plain one; a
    // new picture owned by the caller, or null.
    QPixmap* loadPixmap(const QString& name);
    // (Re)loads the three banners.
    void loadPixmaps();

    const QPixmap* leftBanner() const { return topBannerLeft; }
    const QPixmap* spacerBanner() const { return topBannerSpacer; }
    const QPixmap* rightBanner() const { return topBannerRight; }

    // A product line names a banner file only when it is a plain word of at most 64
    // characters (letters, digits, "_" and "-").
    static bool isUsableProductLine(const QString& productLine);

public slots:
    void productLineChanged(QString productLine);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap* topBannerLeft = nullptr;
    QPixmap* topBannerSpacer = nullptr;
    QPixmap* topBannerRight = nullptr;
};

#endif
