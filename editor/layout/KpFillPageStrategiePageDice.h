#ifndef KPFILLPAGESTRATEGIEPAGEDICE_H
#define KPFILLPAGESTRATEGIEPAGEDICE_H

// The dice layout (template_type "dice"): rearranges the image boxes that hold pictures on a
// page into a random, gap-separated arrangement that fills the page's printable area, and sets
// a random background.
//
// Each attempt shuffles the pictures, grows a random tree of cuts (KpPageCut) with one cell per
// picture, chooses direction and position of every cut from the pictures' aspect ratios, and
// scores how well every picture's aspect matches its cell (mean of min(f, 1/f)). The best of
// "try_count" attempts wins; an earlier attempt wins ties. Every random choice is a draw from
// the template's distributions (KpDistributions):
//
//   try_count (3), min_border_distance (0), partition_type (0: cuts from aspects, else from cell
//   counts), space (0), fill_out (0; 1: the box takes its cell's shape), rotate (0, degrees),
//   shake_pos (0; -1 left/top, 1 right/bottom), frame (0: none), background (0: none).
//
// Frames ("frames"/"frame", attributes of a frame element) and backgrounds
// ("backgrounds"/"background" with "color" AARRGGBB or "image" "mainworkingpath:…") are numbered
// 1, 2, 3 … in the template's document in memory; "range" "pagegroup" on "backgrounds" sets the
// background on every page of the page group.
//
// createCommand() returns the commands for the caller to run; the trial runs that measure the
// picture fitting leave the scene as it was, never touch the undo stack, and always give the
// product's saving back as it was.

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include "KpDistributions.h"
#include "KpFillPageStrategie.h"
#include "KpFrame.h"

namespace fun_040904 {

class KpGIImg;
class KpPageCut;

class KpFillPageStrategiePageDice : public KpFillPageStrategie, public KpDistributions
{
public:
    // Null template: the prototype, registered as "dice".
    explicit KpFillPageStrategiePageDice(const KpResourcePageTemplate* pageTemplate);
    // The dice layout of a configuration element (the template element of a dice template);
    // the path is the template file's, for warnings.
    KpFillPageStrategiePageDice(const QDomElement& config, const QString& configPath);
    ~KpFillPageStrategiePageDice() override;

    // The registered prototype (made on the first call).
    static KpFillPageStrategiePageDice* prototype();

    QPixmap* thumb() const override;
    QList<KpComBase*> createCommand(KpGScene* scene, KpPage* page) const override;
    KpFillPageStrategie* clone(const KpResourcePageTemplate* pageTemplate) const override;

    QDomElement configElement() const override;
    QString configPath() const override;
    virtual QList<KpComBase*> createCommandsToMoveImg(KpGIImg* box, const QPointF& corner,
                                                      const QSizeF& cell) const;

    // ---- the steps of a layout -------------------------------------------------------------
    // The image boxes of the page that hold pictures (no backgrounds), in the page's order.
    QList<KpGIImg*> pictures(KpGScene* scene, KpPage* page) const;
    QList<KpComBase*> createCommandToTest(KpGScene* scene, KpPage* page,
                                          const QList<KpGIImg*>& pictures, double& fitness) const;
    void addRandomPageCuts(KpPageCut*& root, KpGScene* scene, KpPage* page, int count) const;
    void insertCut(KpPageCut*& root, KpPageCut* node) const;
    void fitPageCuts(KpPageCut* node, const QRectF& rect, const QList<KpGIImg*>& pictures) const;
    double optimalAspectRatio(const KpPageCut* node, const QList<KpGIImg*>& pictures) const;
    QSizeF optimalSize(const KpGIImg* box) const;
    double testFittness(const QSizeF& size, const KpGIImg* box) const;

    template <class T>
    QList<T> shakeOrder(const QList<T>& list) const
    {
        QList<T> out;
        for (int i = 0; i < list.size(); ++i) {
            int p = int((i + 1) * random());
            p = qBound(0, p, out.size());
            out.insert(p, list.at(i));
        }
        return out;
    }

    const QMap<double, QColor>& backgroundColors() const { return myBackgroundColors; }
    const QMap<double, QDir>& backgroundImages() const { return myBackgroundImages; }
    bool backgroundsForPageGroup() const { return myBackgroundsForPageGroup; }
    const QMap<double, KpFrame>& frames() const { return myFrames; }

private:
    void readConfiguration();
    void fillBackgroundMaps();
    void fillFrames();
    KpComBase* backgroundCommand(KpGScene* scene, KpPage* page) const;

    QDomElement myConfig;
    QString myConfigPath;
    QMap<double, QColor> myBackgroundColors;
    QMap<double, QDir> myBackgroundImages;
    bool myBackgroundsForPageGroup = false;
    QMap<double, KpFrame> myFrames;
};

} // namespace fun_040904

#endif // KPFILLPAGESTRATEGIEPAGEDICE_H
