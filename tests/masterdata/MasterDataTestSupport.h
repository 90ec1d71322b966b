#ifndef MASTERDATATESTSUPPORT_H
#define MASTERDATATESTSUPPORT_H

#include <QString>
#include <QStringList>

#include "KpTestSupport.h"

class KpProductList;

// Shared set-up of the master-data tests: English texts, a small application configuration,
// a data root in the temporary home, message boxes answered with OK, and files placed into
// the data root's configuration folder.
namespace MasterDataTest {

void initEnvironment();
// Installs the fixture configuration plus the given raw elements.
void useApplicationConfig(const QString& extraElements = QString());

QString fixture(const QString& name);
using KpTestSupport::configPath;
void writeConfigFile(const QString& name, const QByteArray& bytes);
void installFixture(const QString& fixtureName, const QString& asName);
void removeConfigFile(const QString& name);
// The file's text (UTF-8); empty when it cannot be read.
inline QString readFile(const QString& path)
{
    return KpTestSupport::readText(path);
}

// Forgets every master-data list so that the next instance() reads its file anew.
void resetLists();

// A catalogue product element; extra is raw XML inside it.  Costs `cents` a piece.
QString product(const QString& id, const QString& name, int sort, int cents = 100,
                const QString& extra = QString());
QString groups(const QStringList& names);
// Installs the products as "productlist.xml" and reads the catalogue anew.
KpProductList* readCatalogue(const QStringList& products);

} // namespace MasterDataTest

#endif // MASTERDATATESTSUPPORT_H
