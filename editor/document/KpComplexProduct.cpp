#include "KpComplexProduct.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QUndoStack>

#include "KpException.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPage.h"
#include "KpPluginFatal.h"
#include "KpProductPluginFacade.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

namespace {

KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

} // namespace

KpComplexProduct::KpComplexProduct(const QDir& container, const QString& productID,
                                   QObject* parent)
    : QAbstractListModel(parent), myProductID(productID), myContainer(container)
{
    myUndoStack = new QUndoStack();
    myIsTheme = QFileInfo::exists(myContainer.filePath(QStringLiteral("theme")));
    updateCachedProperties();
}

KpComplexProduct::~KpComplexProduct()
{
    while (!myPageGroups.isEmpty())
        delete myPageGroups.takeLast();
    delete myLayoutDocument;
    delete myUndoStack;
    for (QPixmap*& icon : myQualityIcons) {
        delete icon;
        icon = nullptr;
    }
}

// ---- model ------------------------------------------------------------------------------------

int KpComplexProduct::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : myPageGroups.size();
}

QVariant KpComplexProduct::data(const QModelIndex&, int) const
{
    // TODO(editor/items): captions and icons of the page groups.
    return QVariant();
}

bool KpComplexProduct::dropMimeData(const QMimeData*, Qt::DropAction, int, int,
                                    const QModelIndex&)
{
    return false;
}

Qt::DropActions KpComplexProduct::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::ItemFlags KpComplexProduct::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index);
}

// ---- loading and saving ---------------------------------------------------------------------------

void KpComplexProduct::init()
{
    const QString path = layoutFilePathAndName();
    myLoadedFromFile = QFileInfo::exists(path);
    if (!myLoadedFromFile && !myQuietLoading)
        copyFromTemplate();
    delete myLayoutDocument;
    myLayoutDocument = new QDomDocument();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        myLayoutDocument->setContent(&file);
    const QDomElement root = myLayoutDocument->documentElement();
    if (root.tagName() == QLatin1String("varn_layout_xml")) {
        const QDomElement pages = root.firstChildElement(QStringLiteral("pages"));
        if (pages.isNull())
            qWarning("KpComplexProduct::init --- WARNING In varn_layout_xml element no element "
                     "'pages' found.");
        for (QDomElement child = pages.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (KpGIPageGroup* pageGroup = KpGIPageGroup::tryNew(*this, child))
                addPageGroup(pageGroup, myPageGroups.size());
            else
                noteSkippedElement();
        }
    }
}

bool KpComplexProduct::copyFromTemplate()
{
    if (!myContainer.exists())
        myContainer.mkpath(QStringLiteral("."));
    return true;
}

QString KpComplexProduct::layoutXmlHull()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><varn_layout_xml><pages "
                          "pdf_output_version=\"1.4\" underlying_coord_system=\"topdown\"/>"
                          "</varn_layout_xml>");
}

QDomDocument* KpComplexProduct::createVLXml()
{
    auto* document = new QDomDocument();
    document->setContent(layoutXmlHull());
    return document;
}

bool KpComplexProduct::save()
{
    return true;
}

QString KpComplexProduct::layoutFilePathAndName() const
{
    return containerPath(QStringLiteral("layout.xml"));
}

QString KpComplexProduct::productIDFilePathAndName() const
{
    return containerPath(QStringLiteral("productid.txt"));
}

QString KpComplexProduct::titleFilePathAndName() const
{
    return containerPath(QStringLiteral("title.xml"));
}

QString KpComplexProduct::warningsFilePathAndName(int checkType) const
{
    switch (checkType) {
    case 0: return containerPath(QStringLiteral("warnings.txt"));
    case 1: return containerPath(QStringLiteral("warnings_quality.txt"));
    case 2: return containerPath(QStringLiteral("warnings_incomplete.txt"));
    case 3: return containerPath(QStringLiteral("warnings_serious.txt"));
    default: return QString();
    }
}

void KpComplexProduct::setTitle(const QString& title)
{
    myTitle = title;
    myTitleSet = true;
}

QImage KpComplexProduct::createThumbnail(const QSize&)
{
    return QImage();
}

void KpComplexProduct::saveAsThumbnail() {}

QStringList KpComplexProduct::check(int)
{
    return QStringList();
}

QStringList KpComplexProduct::checkAndSave(int checkType)
{
    return check(checkType);
}

bool KpComplexProduct::checkTextVersionWarning()
{
    return false;
}

bool KpComplexProduct::isWellFormed()
{
    return true;
}

bool KpComplexProduct::copyToTemplate(const QDir&)
{
    return false;
}

// ---- page groups ------------------------------------------------------------------------------------

KpGIPageGroup* KpComplexProduct::pageGroupAt(int index) const
{
    if (index < 0 || index >= myPageGroups.size())
        return nullptr;
    return myPageGroups.at(index);
}

KpGIPageGroup* KpComplexProduct::nextPage(KpGIPageGroup* pageGroup) const
{
    const int index = myPageGroups.indexOf(pageGroup);
    return index < 0 ? nullptr : pageGroupAt(index + 1);
}

void KpComplexProduct::addPageGroup(KpGIPageGroup* pageGroup, int row)
{
    beginInsertRows(QModelIndex(), row, row);
    myPageGroups.insert(row, pageGroup);
    endInsertRows();
}

void KpComplexProduct::removePageGroup(KpGIPageGroup* pageGroup)
{
    const int row = myPageGroups.lastIndexOf(pageGroup);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    myPageGroups.removeAt(row);
    endRemoveRows();
}

void KpComplexProduct::createNewProduct(const QDomElement&) {}

int KpComplexProduct::lastNormalPagegroupIndex()
{
    return myPageGroups.size() - 1;
}

bool KpComplexProduct::isMoveable(KpGIPageGroup*) const
{
    return false;
}

void KpComplexProduct::createMovePageCommand(int, int) {}

// ---- changes and undo ----------------------------------------------------------------------------------

void KpComplexProduct::contentsChanged(KpGIPageGroup* pageGroup)
{
    const int row = myPageGroups.indexOf(pageGroup);
    if (row >= 0) {
        myDirtyPages.insert(row);
        emit dataChanged(index(row), index(row));
    }
    save();
}

bool KpComplexProduct::exec(const QList<QUndoCommand*>& commands, bool push,
                            KpComplexProduct* product, const QString& macroText)
{
    if (commands.isEmpty())
        return false;
    if (push && product) {
        const bool macro = commands.size() > 1 && !macroText.isEmpty();
        if (macro)
            product->undoStack()->beginMacro(macroText);
        for (QUndoCommand* command : commands)
            product->undoStack()->push(command);
        if (macro)
            product->undoStack()->endMacro();
        return true;
    }
    if (push)
        qWarning("KpComplexProduct::exec WARNING Should put commands on Undo-Stack but that is "
                 "0. Executing commands without putting them on Undo-Stack.");
    for (QUndoCommand* command : commands) {
        command->redo();
        delete command;
    }
    return true;
}

bool KpComplexProduct::changeRestrictionsToStandard(int)
{
    return true;
}

void KpComplexProduct::deleteMenu() {}

// ---- properties -------------------------------------------------------------------------------------------

void KpComplexProduct::setProductID(const QString& productID)
{
    myProductID = productID;
    updateCachedProperties();
}

void KpComplexProduct::updateCachedProperties()
{
    KpLumoraInterface* h = host();
    myProperties = h ? h->getProductPluginProperties(myProductID) : QMap<QString, QString>();
    invalidatePrintRectCache();
    myCoverType = myProperties.value(QStringLiteral("covertype")).toInt();
}

QString KpComplexProduct::productLine()
{
    if (!myProductLineRead) {
        myProductLine = myProperties.value(QStringLiteral("productLine"));
        myProductLineRead = true;
    }
    return myProductLine;
}

bool KpComplexProduct::usesAutoOptimize()
{
    return myProperties.value(QStringLiteral("AutoOptimize")).trimmed().toLower() ==
           QLatin1String("true");
}

QSizeF KpComplexProduct::pixelSize(const QMap<QString, QString>& properties)
{
    return QSizeF(properties.value(QStringLiteral("main_width")).toDouble(),
                  properties.value(QStringLiteral("main_height")).toDouble());
}

int KpComplexProduct::optimalDPI()
{
    return 0;
}

int KpComplexProduct::resolutionQuality(double)
{
    return 1;
}

QPixmap* KpComplexProduct::qualityPixmap(int)
{
    return nullptr;
}

double KpComplexProduct::define(const QString&) const
{
    return 0.0;
}

QString KpComplexProduct::productname()
{
    return KpProductPluginFacade::translate(tr("Photobook"), tr("@Fotobuch"));
}

// ---- rectangles --------------------------------------------------------------------------------------------

QRectF KpComplexProduct::printRect(const KpPage* page, const KpGScene*, bool withTurnover)
{
    return calculatePrintRect(page, withTurnover);
}

void KpComplexProduct::invalidatePrintRectCache()
{
    myPrintRectsInner.clear();
    myPrintRectsOuter.clear();
}

QRectF KpComplexProduct::calculatePrintRect(const KpPage* page, bool)
{
    return page ? QRectF(*page) : QRectF();
}

QPainterPath KpComplexProduct::clipPathOfView(const KpPage* page, const KpGScene*)
{
    QPainterPath path;
    if (page)
        path.addRect(*page);
    return path;
}

// ---- content queries ------------------------------------------------------------------------------------------

bool KpComplexProduct::isSelfContent() const
{
    return true;
}

QMultiMap<QString, QString> KpComplexProduct::missingImages(bool, bool, QSet<KpGIImg*>*)
{
    return QMultiMap<QString, QString>();
}

QMultiMap<QString, QString> KpComplexProduct::requiredFilesOnServer()
{
    return missingImages(true, true, nullptr);
}

void KpComplexProduct::invalidateIcons() {}

QString KpComplexProduct::containerPath(const QString& fileName) const
{
    return myContainer.absoluteFilePath(fileName);
}

// ---- order output -------------------------------------------------------------------------------------------------

QList<QHash<QString, QString>> KpComplexProduct::orderFileData(const QString&, const QString&)
{
    qWarning("KpComplexProduct::orderFileData --- WARNING: order output is not available in "
             "this build.");
    return QList<QHash<QString, QString>>();
}

bool KpComplexProduct::createOrderFiles(const QString&)
{
    qWarning("KpComplexProduct::createOrderFiles --- WARNING: order output is not available in "
             "this build.");
    return false;
}

// ---- document error -------------------------------------------------------------------------------------------------

void KpComplexProduct::setDocumentError(const KpException& error)
{
    myDocumentError = std::make_unique<KpException>(error);
}

void KpComplexProduct::clearDocumentError()
{
    myDocumentError.reset();
}

} // namespace fun_040904
