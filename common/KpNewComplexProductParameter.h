#ifndef KPNEWCOMPLEXPRODUCTPARAMETER_H
#define KPNEWCOMPLEXPRODUCTPARAMETER_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KpPLUGIN {

// Parameters of a new complex product, handed by pointer from the host to the plug-in's
// edit(). The caller owns the record and keeps it alive for the duration of the call.
class KpNewComplexProductParameter
{
public:
    KpNewComplexProductParameter() {}

    QString archiveFolder;   // folder in which the product's archive is stored
    QString archiveName;     // file name of the archive; the cart renames the container to it
    QString productID;       // product ID of the new product
    QString themeName;       // theme the product starts from; empty: no theme
    QString themeCategory;   // category folder of that theme; empty: directly in themes/
    QString title;           // when not empty, the new document's title
    QString sortStrategy;    // order in which the pictures are placed
    QString coverText;       // cover text
    QStringList images;      // absolute paths of the pictures for the product
    QString coverFile;       // picture for the cover
    QString backFile;        // picture for the back
    QString style;           // when not empty, the new document's style
    bool addToExisting = false; // true: add images to the existing product; false: fill anew
};

} // namespace KpPLUGIN

#endif // KPNEWCOMPLEXPRODUCTPARAMETER_H
