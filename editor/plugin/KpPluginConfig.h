#ifndef KPPLUGINCONFIG_H
#define KPPLUGINCONFIG_H

// The editor's read-only configuration: default.xml and optimize.xml of the plug-in's
// "config" resources, the plug-in's version.txt, and two user settings (layout mode, default
// drop action per browser type). Made on first use; lives until the process ends.
//
// A stored layout mode that is none of "editable", "fixed", "theme" (e.g. "Fixed") reads as
// 0; every caller treats 0 as editable.

#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtXml/QDomDocument>

#include <functional>

namespace KpPLUGIN {
class KpExif;
}

namespace fun_040904 {

class KpPluginConfig : public QObject
{
    Q_OBJECT

public:
    enum LayoutMode { editable = 1, fixed = 2, theme = 3 };

    static KpPluginConfig* instance();
    // Forgets the singleton and every cached answer, so that the next instance() reads the
    // files again (tests, a plug-in loaded anew).
    static void reset();

    bool abortOrderOnStructureMismatch() const;
    bool adjustImageBoxesToPrintRects() const;
    bool hasResourceAddsInToolBar() const;
    bool hasToolDrawers() const;
    bool showOpenGLView() const;
    double pageNumberingMarginHorizontal() const;
    double pageNumberingMarginVertical() const;
    int pageNumberingFontSize() const;
    QString pageNumberingFontFamily() const;
    QColor selectionRectColor(const QString& kind, const QColor& fallback) const;
    QDomElement widgetStyle(const QString& name) const;
    LayoutMode layoutMode() const;
    bool addLayoutSelector() const;
    // The customer's two settings go into the settings file the editor shares with the
    // program, written whole or not at all (a full disc keeps the file as it was). When the
    // file cannot be written the customer is told in one box, unless tell is false (a setting
    // the editor adjusts by itself); false when the setting was not written.
    bool setLayoutMode(LayoutMode mode);
    QList<LayoutMode> layoutModes() const;
    int thumbLayout() const;
    QSize thumbSize() const;
    bool debug() const;
    int popupPosition() const;
    bool editButton() const;
    bool cutImagesToClipping() const;
    bool reduceImagesToOptimalResolutionAll() const;
    bool useTextBox() const;
    bool canConvertToTextBox() const;
    bool autoAdding() const;
    bool itemPropertiesButton() const;
    QFont defaultFont(const QFont& fallback) const;
    // A download entry of the resource kind; false (outputs untouched) without one. Only an
    // https address counts (plain http only to the local machine).
    bool downloads(const QString& kind, QString& url, QString& target) const;
    bool infoDialogIfOldFontRenderingVersion() const;
    double minimumBytesPerPixelInOrderPdf() const;
    bool exceptionOnNullImageInOrderFileCreation() const;

    QString i18nUrl(const QString& url) const;
    QHash<QString, QString> optimizeHits(KpPLUGIN::KpExif& exif) const;
    bool hasOptimizeConfig() const;
    int defaultDropAction(int browserType) const;
    bool setDefaultDropAction(int browserType, int action, bool tell = true);
    QString dateFormat(bool withYear) const;
    int designID() const;
    QString version() const;
    QString layoutModeName(LayoutMode mode) const { return myLayoutModeNames.value(mode); }
    static int layoutModeOf(const QString& internalName);

    bool fastThumbs() const { return false; }
    int resolutionPageThumb() const { return 11250; }
    int pixelHintImageThumb() const { return 2400; }
    int pixelHintImagePreview() const { return 250000; }
    double previewResolutionThreshold() const { return 1.0; }
    bool optimizeButton() const { return false; }
    double dpiCorrectionFactor() const { return double(0.939f); }

    QString findNode(const QString& name) const;
    QDomNode findDomNode(const QString& name) const;
    QDomElement findDomElement(const QString& name) const;

private:
    KpPluginConfig();
    QString normalised(const QString& name) const { return findNode(name).trimmed().toLower(); }
    bool findBool(const QString& name, bool defaultValue) const;
    bool cached(const char* key, const std::function<bool()>& compute) const;
    bool storeUserSetting(const QString& key, const QVariant& value, bool tell);

    QDomDocument myConfig;
    QDomDocument myOptimize;
    QMap<int, QString> myLayoutModeNames;
    mutable QHash<QString, QVariant> myCache;
    mutable QString myVersion;

    static KpPluginConfig* myInstance;
};

} // namespace fun_040904

#endif // KPPLUGINCONFIG_H
