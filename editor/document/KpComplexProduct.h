#ifndef KPCOMPLEXPRODUCT_H
#define KPCOMPLEXPRODUCT_H

// The document of one complex product: its page groups (the rows of this list model), its
// container folder with layout.xml, the catalogue properties, the undo stack and the record of
// which page groups changed since the host last asked. Every content change saves at once.
//
// Loading for one call of the host (order files) uses the quiet mode: no message box, no
// request to end the editor, no template copied into the container.

#include <QtCore/QAbstractListModel>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMultiMap>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtGui/QPainterPath>
#include <QtXml/QDomDocument>

#include <memory>

class QUndoCommand;
class QUndoStack;
class QPixmap;

namespace fun_040904 {

class KpException;
class KpGIImg;
class KpGIPageGroup;
class KpGScene;
class KpLayoutWidget;
class KpPage;
class KpPrinter;
class KpPageNumbering;
class KpResourceMask;
class KpVarnLayoutElement;

class KpComplexProduct : public QAbstractListModel
{
    Q_OBJECT

public:
    KpComplexProduct(const QDir& container, const QString& productID, QObject* parent = nullptr);
    ~KpComplexProduct() override;

    // ---- model ----------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- loading and saving -----------------------------------------------------------------
    virtual void init();
    // Quiet loading (for one call of the host, or a reference product): no message box, no
    // request to end the editor, no template copied into the container. A save of such a
    // product that fails shows no box either: its caller tells.
    void setQuietLoading(bool quiet) { myQuietLoading = quiet; }
    bool quietLoading() const { return myQuietLoading; }
    // Whether the loader met elements it did not understand (they would be lost by a save).
    bool loaderSkippedElements() const { return mySkippedElements > 0; }
    void noteSkippedElement() { ++mySkippedElements; }
    // A picture of the layout file whose picture file is missing, noted while the layout is
    // read: its page group, the centre of its box (page-group coordinates), the picture's
    // name and the missing file. boxDropped: the box went with it (a background), which the
    // reading counts as a skipped element.
    void noteMissingPicture(KpGIPageGroup* pageGroup, const QPointF& centre,
                            const QString& name, const QString& file);
    void noteMissingPictureBoxDropped() { ++myDroppedPictureBoxes; }
    // The pictures found missing by the last init, one text each: the picture, the page it is
    // on and the name of the missing file.
    const QStringList& missingPicturesOnLoad() const { return myMissingPictureTexts; }
    // The full paths of those missing files, in the same order (for the details of a box).
    const QStringList& missingPictureFilesOnLoad() const { return myMissingPictureFiles; }
    // Whether the last init read the layout file whole: nothing of it was left out but boxes
    // of missing pictures, and it could be read.
    bool layoutReadWhole() const;
    // Puts the starting layout of the product ID into the container. Through the host the
    // container is the host's container of that name; otherwise a prepared folder is copied
    // directly into the container folder (a product outside the host's containers).
    bool copyFromTemplate(bool throughHost = true);
    virtual QDomDocument* createVLXml();
    static QString layoutXmlHull();
    // Writes layout.xml and productid.txt, each replacing its old file only once complete. A
    // failed write (a full disc) leaves the old files as they were, tells the customer in a box
    // (unless loaded quietly) and answers false; the product stays as it is in memory.
    virtual bool save();
    void setSaveDisabled(bool disabled) { mySaveDisabled = disabled; }
    bool saveDisabled() const { return mySaveDisabled; }
    // The last save failed (a full disc): the product in memory differs from its files until a
    // save succeeds.
    bool savePending() const { return mySavePending; }
    // As save, without the box when the files cannot be written: the caller tells the customer.
    bool saveWithoutBox();
    // How many saves wrote the product's files since it was made: unchanged since a moment
    // means its files still hold what they held then.
    int writesDone() const { return myWritesDone; }
    QString layoutFilePathAndName() const;
    // A layout file that could not be read is kept for the customer: a copy under the first
    // free name of "layout.xml.bak", "layout.xml.2.bak", "layout.xml.3.bak", ... unless one of
    // them holds the same bytes already. Copies are never removed by the editor. Answers the
    // copy's path (the earlier one when the bytes were kept already); empty when the file is
    // missing or could not be copied.
    QString keepCopyOfLayoutFile() const;
    // Puts the bytes back as the layout file, replacing it only once they are all written.
    bool restoreLayoutFile(const QByteArray& bytes) const;
    QString productIDFilePathAndName() const;
    QString titleFilePathAndName() const;
    QString warningsFilePathAndName(int checkType) const;
    void setTitle(const QString& title);
    QString title() const { return myTitle; }
    virtual QImage createThumbnail(const QSize& size);
    // As save: false, after the box, when the picture could not be written.
    bool saveAsThumbnail();
    // The messages of the page groups; the contents and errors checks begin with the product's
    // own error when pages of its layout were lost (lostPagesMessage).
    virtual QStringList check(int checkType);
    virtual QStringList checkAndSave(int checkType);
    // The page check's message when the product lacks pages of its product (or has too many),
    // with both counts; empty when it has its pages.
    QString lostPagesMessage();
    // "1 page" or "%1 pages", in the user's language.
    static QString pagesText(int pages);
    virtual bool checkTextVersionWarning();
    bool isWellFormed();
    bool copyToTemplate(const QDir& target);
    bool loadedFromFile() const { return myLoadedFromFile; }
    QDomDocument* layoutDocument() const { return myLayoutDocument; }

    // ---- page groups ------------------------------------------------------------------------
    const QList<KpGIPageGroup*>& pageGroupList() const { return myPageGroups; }
    QList<KpGIPageGroup*>& pageGroupList() { return myPageGroups; }
    KpGIPageGroup* pageGroupAt(int index) const;
    KpGIPageGroup* nextPage(KpGIPageGroup* pageGroup) const;
    void addPageGroup(KpGIPageGroup* pageGroup, int row);
    void removePageGroup(KpGIPageGroup* pageGroup);
    // Builds the product from a template element (or a null one) when there is no layout:
    // cover, inner pages, page templates.
    virtual void createNewProduct(const QDomElement& element);
    virtual int numberOfPagesDefault() { return 0; }
    int numberOfPages(const QMap<QString, QString>& properties);
    int numberOfPages() { return numberOfPages(myProperties); }
    // ---- page counts, cover and inner pages -------------------------------------------------
    virtual int numberOfPagesIntern(const QMap<QString, QString>& properties);
    int numberOfPagesIntern() { return numberOfPagesIntern(myProperties); }
    bool hasBonusPages() const;
    bool includeBonusPagesInPageCount() const;
    int numberOfPagesIncludingBonusPages(const QMap<QString, QString>& properties);
    int numberOfPagesIncludingBonusPages() { return numberOfPagesIncludingBonusPages(myProperties); }
    int numberOfPagesExcludingBonusPages(const QMap<QString, QString>& properties);
    int numberOfPagesExcludingBonusPages() { return numberOfPagesExcludingBonusPages(myProperties); }
    // The page counts of the product's variants, ascending.
    virtual QStringList numPagesList();
    // Switches to the variant with that page count (product ID, cover); the page groups are
    // added or removed by the editor widget.
    virtual bool setNumberOfPages(int pages);
    virtual int calculateNumberOfInletPages();
    // The inner pages a new product's layout gets from the properties, bonus pages included:
    // what createNewProduct lays out (inner pages in spreads, so an odd count or fewer than
    // two pages are laid out with one page more, or two).
    virtual int numberOfInletPagesLaidOut(const QMap<QString, QString>& properties);
    // Whether the product holds the pages of its product: the page count its page groups make
    // (calculateNumberOfInletPages) against the one a new product of its properties is laid
    // out with, counted the same way. A product whose properties give no page count ("pages")
    // is not judged. found and expected, when given, receive the two counts.
    bool hasPagesOfItsProduct(int* found = nullptr, int* expected = nullptr);
    // The page count of the book as it was made, counted as numberOfPages counts (bonus pages
    // as the catalogue counts them): the pages it was laid out with, changed only by the
    // customer's page-count changes; the catalogue's page count for a product judged by the
    // catalogue (hasPagesOfItsProduct). Page numbers go up to it.
    int numberOfPagesMadeWith();
    // Adds or removes page groups for that many pages through one undo command.
    virtual bool addPageGroups(KpLayoutWidget* widget, int pages, bool atEnd);
    virtual bool removePageGroups(KpLayoutWidget* widget, int pages, bool atEnd);
    // Lays every page out anew from the product's style (one undo macro when pushed).
    virtual void rollDiceForAllPages(bool push);
    virtual bool createCover(const QMap<QString, QString>& properties, const QDomElement& element);
    // Odd counts are rounded up, fewer than two pages give two (with a warning).
    virtual bool createInlet(const QMap<QString, QString>& properties, const QDomElement& element);
    // (spine width, height); (-1, -1) without a spine cover.
    QSizeF spineSize();
    virtual bool updateCover();
    QList<QDir> resourcesCoverTemplates();
    QList<QDir> resourcesInletTemplates();
    bool fillProductWithTemplates(const QList<QDir>& cover, const QList<QDir>& inlet);
    bool fillProductWithRandomTemplates(const QMap<QString, QString>& properties,
                                        const QDomElement& element);
    virtual void autofill(const QStringList& pictures);
    QString templateForFlashPreviewXML();
    virtual int lastNormalPagegroupIndex();
    virtual bool isMoveable(KpGIPageGroup* pageGroup) const;
    virtual void createMovePageCommand(int from, int to);
    // Moves the page group at from to the row to (both moveable and different); saves.
    bool movePage(int from, int to);

    // ---- changes and undo --------------------------------------------------------------------
    void contentsChanged(KpGIPageGroup* pageGroup);
    QList<int> dirtyPages() const { return myDirtyPages.values(); }
    void clearDirtyPages() { myDirtyPages.clear(); }
    QUndoStack* undoStack() const { return myUndoStack; }
    static bool exec(const QList<QUndoCommand*>& commands, bool push, KpComplexProduct* product,
                     const QString& macroText);
    virtual bool changeRestrictionsToStandard(int standardRestrictions);
    virtual void deleteMenu();
    void setIgnoreRestrictions(bool on) { myIgnoreRestrictions = on; }
    bool ignoreRestrictions() const { return myIgnoreRestrictions; }
    void setBoundaryAlertsOff(bool on) { myBoundaryAlertsOff = on; }
    bool boundaryAlertsOff() const { return myBoundaryAlertsOff; }
    // Set while the editor widget shows its preview; scenes then paint the decoration.
    void setInPreviewMode(bool on) { myInPreviewMode = on; }
    bool isInPreviewMode() const { return myInPreviewMode; }

    // ---- properties ---------------------------------------------------------------------------
    QString productID() const { return myProductID; }
    void setProductID(const QString& productID);
    void updateCachedProperties();
    const QMap<QString, QString>& getProperties() const { return myProperties; }
    int coverType() const { return myCoverType; }
    QString productLine();
    virtual bool usesAutoOptimize();
    virtual QSizeF pixelSize(const QMap<QString, QString>& properties);
    int optimalDPI();
    int resolutionQuality(double resolution);
    QPixmap* qualityPixmap(int level);
    double define(const QString& name) const;
    // The decoration mask of a page-group layout type, or null; looked up once per layout
    // type and kept.
    KpResourceMask* decoration(char layoutType) const;
    KpResourceMask* decoration(const KpGIPageGroup* pageGroup) const;
    bool isTheme() const { return myIsTheme; }
    bool layoutStatusIsFixed() const { return false; }
    virtual bool isTransposed() { return false; }
    virtual bool checkProductID() { return false; }
    virtual QString productname();
    QString style() const { return myStyle; }
    void setStyle(const QString& style) { myStyle = style; }
    KpPageNumbering* pageNumbering() const { return myPageNumbering; }
    KpVarnLayoutElement* lastTextSettings() const { return myLastTextSettings.get(); }

    // ---- rectangles -----------------------------------------------------------------------------
    QRectF printRect(const KpPage* page, const KpGScene* scene, bool withTurnover);
    void invalidatePrintRectCache();
    virtual QRectF calculatePrintRect(const KpPage* page, bool withTurnover);
    virtual QPainterPath clipPathOfView(const KpPage* page, const KpGScene* scene);

    // ---- content queries --------------------------------------------------------------------------
    bool isSelfContent() const;
    virtual QMultiMap<QString, QString> missingImages(bool checkOriginals, bool backgroundsOnly,
                                                      QSet<KpGIImg*>* imageBoxes);
    virtual QMultiMap<QString, QString> requiredFilesOnServer();
    void invalidateIcons();
    QString containerPath(const QString& fileName) const;
    QDir containerDir() const { return myContainer; }
    virtual int minimalOrderPDFSize() { return 512000; }
    // The share of the drawn picture pixels the order PDF must hold: a picture the PDF lost
    // or keeps at half the resolution or less (a quarter of the pixels) fails the check.
    static constexpr double minimumPicturePixelShare() { return 0.5; }
    // The pixels of the pictures in a PDF (soft masks not counted).
    static qint64 picturePixelsInPdf(const QByteArray& pdf);

    // ---- order output ------------------------------------------------------------------------------
    // Transfer name: the container folder's name with every "." replaced by "_", then "_",
    // then the file's name.
    static QString transferFileName(const QDir& container, const QString& name);
    QString transferFileName(const QString& name) const;
    // The transfer names of the order files (the "filename" entries of orderFileData).
    QStringList orderFileNames(const QString& productID, const QString& containerPath);
    // 0 plain PDF, 1 layered PDF ("export_format" "varnpdf").
    int exportFormat() const;
    virtual KpPrinter* createPrinter(const QString& basePath);
    // The printer writing into pdfPath (the base path names the layer files).
    virtual KpPrinter* createPrinter(const QString& basePath, const QString& pdfPath);
    static QHash<QString, QString> createOrderHash(const QString& containerPath,
                                                   const QString& name, const QString& type,
                                                   const QString& format, const QString& role);
    virtual QList<QHash<QString, QString>> orderFileData(const QString& productID,
                                                         const QString& containerPath);
    virtual bool createOrderFiles(const QString& targetFolder);
    // Why the product cannot give its order file, where that can be told before an order
    // starts: the reason (as KpPageVerdict::refusalText names them); empty when it can, or when
    // only the order can tell. The product is rendered on trial into a temporary folder,
    // silently, as the order renders it (once per design until it changes): its order file is
    // refused as too small or incomplete there as it would be at the order.
    virtual QString orderFileRefusalReason();
    // What identifies the design's order file: its layout file and product ID, the files of
    // every picture its pages show, and what the check of the file weighs. A verdict of the
    // trial holds for this fingerprint (across starts); empty without a layout file.
    QByteArray trialFingerprint();
    // The sentence of the errors check for that reason, in the language the program speaks.
    QString orderFileRefusal();
    // Whether any page group holds a picture (the customer's or a resource's).
    bool holdsPictures() const;
    virtual bool print(const QString& pdfPath, const QString& layoutPath);
    virtual bool checkOrderPDFFile(const QString& pdfPath);
    virtual bool createOrderVLX(const QString& pdfPath, const QString& layoutPath,
                                KpPrinter& printer);
    virtual bool fillOrderVLXPagesElement(QDomElement& pages, const QString& pdfFileName);
    virtual QString createSourceFileNameHandle(KpVarnLayoutElement& element,
                                               const QString& name) const;
    bool createSVG(const QString& folder);
    // Pixels of pictures drawn while the order output renders (for the PDF size check).
    qint64 printedPixels() const { return myPrintedPixels; }
    void addPrintedPixels(qint64 pixels) { myPrintedPixels += pixels; }
    // The "page" element of layout.vlx being filled, and its print rectangle's origin.
    KpVarnLayoutElement* currentOrderPageElement() const { return myCurrentOrderPage.get(); }
    QPointF printOrigin() const { return myPrintOrigin; }

    // ---- document error ----------------------------------------------------------------------------
    KpException* documentError() const { return myDocumentError.get(); }
    void setDocumentError(const KpException& error);
    void clearDocumentError();

signals:
    void selectItem(const QModelIndex& index, QItemSelectionModel::SelectionFlags flags);
    void actionDroped(int browserType);
    void dropActionChanged(int browserType, int dropAction);

protected:
    // Writes the bytes to path through a temporary file: false, logged, when any step failed.
    static bool writeWhole(const QString& path, const QByteArray& bytes);
    // The box that says the product could not be saved and stays open.
    static void tellNotSaved();
    QString myProductID;
    QString myProductLine;
    bool myProductLineRead = false;
    QDir myContainer;
    QList<KpGIPageGroup*> myPageGroups;
    QSet<int> myDirtyPages;
    QDomDocument* myLayoutDocument = nullptr;
    QUndoStack* myUndoStack = nullptr;
    bool mySaveDisabled = false;
    bool mySavePending = false;
    int myWritesDone = 0;
    bool myBoxOnFailedSave = true;
    int myOptimalDPI = -1;
    QPixmap* myQualityIcons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    KpPageNumbering* myPageNumbering = nullptr;
    std::unique_ptr<KpVarnLayoutElement> myLastTextSettings;
    QMap<QString, QString> myProperties;
    bool myIgnoreRestrictions = false;
    bool myBoundaryAlertsOff = false;
    bool myInPreviewMode = false;
    int myCoverType = -1;
    bool myIsTheme = false;
    QString myStyle;
    QString myTitle;
    bool myTitleSet = false;
    QHash<int, QRectF> myPrintRectsInner;
    QHash<int, QRectF> myPrintRectsOuter;
    bool myLoadedFromFile = false;
    std::unique_ptr<KpException> myDocumentError;
    bool myQuietLoading = false;
    int mySkippedElements = 0;
    struct MissingPicture
    {
        KpGIPageGroup* pageGroup;
        QPointF centre;
        QString name;
        QString file;
    };
    QList<MissingPicture> myMissingPictures;
    QStringList myMissingPictureTexts;
    QStringList myMissingPictureFiles;
    // What the last errors check found can be done about its errors, and the missing files it
    // named (KpPageVerdict::keepVerdictDetails).
    QStringList myVerdictAdvice;
    QStringList myVerdictFiles;
    int myDroppedPictureBoxes = 0;
    void describeMissingPictures();
    mutable QHash<int, KpResourceMask*> myDecorations;
    qint64 myPrintedPixels = 0;
    std::unique_ptr<KpVarnLayoutElement> myCurrentOrderPage;
    QPointF myPrintOrigin;

    void showPreparationMessage(bool tooSmall);
    // The order output's messages are held back (a trial before the order).
    bool myQuietOutput = false;
};

} // namespace fun_040904

#endif // KPCOMPLEXPRODUCT_H
