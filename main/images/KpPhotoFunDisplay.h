#ifndef KPPHOTOFUNDISPLAY_H
#define KPPHOTOFUNDISPLAY_H

#include "KpImage.h"
#include "KpPhotoFunTemplate.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

class QListWidgetItem;
class KpPhotoFunController;

// Shows a photo-fun template with the customer's picture, a calendar month and a free text,
// lets the picture be moved and zoomed, and composes the final product at the template's full
// resolution.  Template pixels are those of the template picture; display pixels those of the
// template scaled into the widget.
class KpPhotoFunDisplay : public QWidget
{
    Q_OBJECT
public:
    KpPhotoFunDisplay(QWidget* parent, const QString& name, bool inDialog);
    ~KpPhotoFunDisplay() override;

    void setController(KpPhotoFunController* c) { controller = c; }
    // The last composed product (owned by the display), or null.
    QImage* createFinalProduct();
    void setSaved(bool b);
    bool isSaved() const { return saved; }

    // The rich texts of the free text and of a calendar month.
    static QString freeTextHtml(const QString& text, const QString& alignment);
    static QString calendarHtml(int month, int year, const QFont& font, const QString& weekday,
                                const QString& saturday, const QString& sunday);

    // The resolution at which the template pictures carry their texts: 96 dots per inch.
    static constexpr int templateDotsPerMeter = 3780;

    KpPhotoFunTemplate* shownTemplate() const { return myTemplate.data(); }
    int orientation() const { return myOrientation; }
    double zoomFactor() const { return zoomValue; }
    QSize pictureSize() const { return picSize; }
    QPoint pictureOffset() const { return picOffset; }
    double stretchFactor() const;
    QPoint displayOffset() const { return QPoint(offsetX, offsetY); }
    const QRect* displayPictureArea() const { return pictureRect; }
    const QRect* displayCalendarArea() const { return calendarRect; }
    const QRect* displayFreeTextArea() const { return freeTextRect; }
    const QImage* templateImage() const { return templImage; }
    QString freeText() const { return text; }
    QFont textFont() const { return font; }
    QColor textColour() const { return colour; }
    QString textAlignment() const { return alignment; }
    QFont calendarFont() const { return calFont; }
    int month() const { return myMonth; }
    int year() const { return myYear; }

signals:
    void newOrientation(KpPhotoFunTemplate::orientation orient);

public slots:
    void changeTemplate(QListWidgetItem* newTemplate);
    void changePicture(KpImagePtr& newPicture);
    void changeFreeText(QString newText, QFont* newFont);
    void changeCalendar(int newMonth, int newYear);
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    void zoomIn();
    void zoomOut();
    void deleteFinalProduct();
    // The dialog has closed: the customer's picture, its shown copy and the composed product
    // are let go (the next changePicture reads the picture again).
    void releasePicture();
    // Whether the customer's picture, a copy of it or a composed product is held.
    bool holdsPicture() const { return fullPicture || displayPicture || finalProduct; }
    void showCalendarDialog();
    void showTextDialog();
    void toPortrait();
    void toLandscape();
    void gotSaved();
    void saveIfNeeded();
    void saveAlways();
    virtual void aboutToShow(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void dropTemplatePixmaps();
    void prepareTemplate();
    void scaleTemplate();
    void preparePicture(bool reload);
    // Forgets the loaded picture and its shown copy: the picture area asks for one again.
    void dropPicture();
    void zoom();
    void prepareFreeText();
    void prepareCalendarium();
    QPixmap renderFreeText();
    QPixmap renderCalendarium();
    void drawRichText(QPixmap& target, const QString& html, const QFont& f, bool centreVertically);
    void changeOrientation(int wanted);
    void pictureChanged();
    void markUnsaved();
    void repaintPictureArea();
    static void setSaveEntry(bool enabled);

    bool inDialog = false;
    KpPhotoFunTemplate::Ptr myTemplate;
    QImage* templImage = nullptr;
    QPixmap* templPixmap = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    QRect* pictureRect = nullptr;
    QRect* calendarRect = nullptr;
    QRect* freeTextRect = nullptr;
    KpImagePtr picture;
    QImage* fullPicture = nullptr;
    double zoomValue = 1.0;
    QSize picSize;
    QPoint picOffset;
    QImage* displayPicture = nullptr;
    QString text;
    QFont font;
    QColor colour = Qt::black;
    QString alignment = QStringLiteral("center");
    QPixmap* freeTextPixmap = nullptr;
    int myMonth = 1;
    int myYear = 2000;
    QFont calFont;
    QString weekdayColour;
    QString saturdayColour;
    QString sundayColour;
    QPixmap* calendarPixmap = nullptr;
    int myOrientation = KpPhotoFunTemplate::portrait;
    QImage* finalProduct = nullptr;
    QPixmap* backBuffer = nullptr;
    bool saved = true;
    bool dragging = false;
    QPoint lastPoint;
    bool resized = false;
    KpPhotoFunController* controller = nullptr;
};

#endif // KPPHOTOFUNDISPLAY_H
