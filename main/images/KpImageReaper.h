#ifndef KPIMAGEREAPER_H
#define KPIMAGEREAPER_H

// Removes store pictures and files that nothing needs any more.
// TODO(main/images): the store clean-up is not built yet.
class KpImageReaper
{
public:
    static void reapUnusedImages();
};

#endif
