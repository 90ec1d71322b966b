#ifndef KPPRINTER_H
#define KPPRINTER_H

// The printers of the order output. KpPrinter writes every page of every page group onto its
// own PDF page (A4, no margins, PDF 1.4, 72 dpi so that files are the same on every screen)
// and builds the hull of the order layout file "layout.vlx". KpPrinterLayer is the printer of
// the layered export ("varnpdf"): every layout item that closes a layer starts the next PDF
// page, and the layer layout "layer.vlx" and the optimisation file "layer.vox" describe the
// layer pages.
//
// Layout items find the printer through their painter: a KpPrinter device whose
// needsFinishLayer() is true gets finishLayer() with the item's KpLayerOptimizeData.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QPdfWriter>
#include <QtXml/QDomDocument>

class QPainter;

namespace fun_040904 {

class KpComplexProduct;
class KpGIBase;
class KpGScene;

// What a layout item hands the layered printer when it closes its layer.
class KpLayerOptimizeData
{
public:
    explicit KpLayerOptimizeData(const QString& name) : myName(name) {}
    QString name() const { return myName; }
    const QSet<QString>& modifications() const { return myModifications; }
    void addModification(const QString& modification) { myModifications.insert(modification); }

private:
    QString myName;
    QSet<QString> myModifications;
};

class KpPrinter : public QPdfWriter
{
public:
    static const char* const layoutNamespace;
    static const char* const layoutSchemaLocation;
    static const char* const optimizeNamespace;
    static const char* const schemaInstanceNamespace;

    KpPrinter(KpComplexProduct& product, const QString& pdfPath);
    ~KpPrinter() override;

    virtual bool needsFinishLayer() const { return false; }
    virtual bool finishLayer(KpGIBase* item, const KpLayerOptimizeData& data);
    virtual bool renderScene(QPainter& painter, KpGScene* scene);
    // The size of the first PDF page, given before painting starts: the printed size of the
    // first page (each later page takes its own when it is started). The layered printer
    // keeps A4 pages; its layer layout tells the lab each page's size.
    virtual void setFirstPageSize(const QSizeF& printSize);
    virtual bool createAdditionalFiles() { return true; }

    QDomDocument createVLXHull() const;
    void fillPropertiesElement(QDomElement& properties) const;
    static QString hullText();
    // Written into the files in UTC ("2010-03-01T14:05:09").
    QDateTime created() const { return myCreated; }
    QString createdTimestamp() const;
    QString outputFileName() const { return myOutputFileName; }
    KpComplexProduct& product() const { return myProduct; }

    // Writes the document (indent 1) through a save file: a failed write leaves nothing.
    static bool saveXml(const QDomDocument& document, const QString& path);

protected:
    KpComplexProduct& myProduct;
    bool myFirstPage = true;
    QDateTime myCreated;
    QString myOutputFileName;
};

class KpPrinterLayer : public KpPrinter
{
public:
    KpPrinterLayer(KpComplexProduct& product, const QString& basePath, const QString& pdfPath);
    ~KpPrinterLayer() override;

    bool needsFinishLayer() const override { return true; }
    bool finishLayer(KpGIBase* item, const KpLayerOptimizeData& data) override;
    bool renderScene(QPainter& painter, KpGScene* scene) override;
    void setFirstPageSize(const QSizeF&) override {}
    bool createAdditionalFiles() override;

    QDomDocument createVoxHull() const;
    void applyDataToPage(const KpLayerOptimizeData& data, int pageID);
    static QString hullText();

    QString layerLayoutPath() const { return myLayerLayoutPath; }
    QString optimizePath() const { return myOptimizePath; }
    int finishedLayers() const { return myFinishedItems.size(); }

private:
    QString myLayerLayoutPath;
    QString myOptimizePath;
    QList<KpGIBase*> myFinishedItems; // not owned
    QDomDocument myLayerLayout;
    QDomElement myLayerLayoutPages;
    QDomDocument myOptimize;
    QDomElement myOptimizePages;
};

} // namespace fun_040904

#endif // KPPRINTER_H
