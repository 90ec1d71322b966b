#ifndef KPIMAGEREAPER_H
#define KPIMAGEREAPER_H

#include <QtCore/QStringList>

// Removes what nothing refers to any more: store pictures that no cart line, saved cart or
// user album uses, the optimised copies of earlier orders, complex-product working folders of
// no cart, and the downloads folder.
//
// A run never starts while an interrupted online order can still be resumed: the pictures of
// that order must stay.  Everything that is used is collected first (buildList); a store file
// is removed only when its eight-digit number is in none of those references.
class KpImageReaper
{
public:
    static KpImageReaper* instance();

    // One clean-up run.
    static void reapUnusedImages();

    // Deletes the optimised copies found by the last scan and empties the "optimized"
    // folder (the folder itself stays).
    void removeOptimizedImages();

    // The steps of a run.
    QStringList* unusedImages();
    void remove(const QStringList& files);
    void removeCPR();
    void removeDownloads();
    void buildList();
    bool imageIsInUse(const QString& name) const;

    void setOn(bool on) { on_ = on; }
    bool isOn() const { return on_; }

    // The names that count as used, as the last buildList left them.
    const QStringList& inUseList() const { return inUse; }

private:
    KpImageReaper() = default;
    void addLinesOfFile(const QString& path, bool savedCart);

    QStringList inUse;
    QStringList optimizedNames;
    bool on_ = true;
};

extern KpImageReaper* theGrimReaper;

#endif // KPIMAGEREAPER_H
