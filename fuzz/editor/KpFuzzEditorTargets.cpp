#include "KpFuzzEditorTargets.h"
#include "KpFuzzFeeds.h"

#include <QDir>
#include <QMap>

#include <functional>
#include <memory>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpPluginFatal.h"

using namespace fun_040904;

namespace KpFuzzEditorTargets {

namespace {

KpEditorHost*& host()
{
    static KpEditorHost* env = nullptr;
    return env;
}

// A product's layout.xml in its container, read as the editor opens the product and written
// back as every change does.
void feedLayoutXml(const QByteArray& bytes)
{
    const QString container = host()->tree.newContainer(QStringLiteral("book.cpr"));
    KpEditorTestSupport::writeFile(container + QStringLiteral("/layout.xml"), bytes);
    {
        KpComplexProduct product{ QDir(container), QStringLiteral("5001") };
        product.setQuietLoading(true);
        product.init();
        product.save();
    }
    QDir(container).removeRecursively();
}

const KpFuzzFeeds::Table& table()
{
    static const KpFuzzFeeds::Table feeds{
        { QStringLiteral("layoutxml"), feedLayoutXml },
    };
    return feeds;
}

} // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    KpFuzzFeeds::ensureApplication();
    host() = new KpEditorHost();
    host()->host.properties[QStringLiteral("5001")] = {
        { QStringLiteral("covertype"), QStringLiteral("1") },
        { QStringLiteral("pages"), QStringLiteral("24") },
        { QStringLiteral("inletbordercm"), QStringLiteral("30") },
        { QStringLiteral("coverturnovercm"), QStringLiteral("150") },
    };
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    KpPluginFatal::setHandler([](const QString&) {});
    qInstallMessageHandler(KpFuzzFeeds::dropMessages);
}

QStringList readers()
{
    return table().keys();
}

bool feed(const QString& reader, const QByteArray& bytes)
{
    return KpFuzzFeeds::feed<KpPluginFatalError>(table(), reader, bytes);
}

int run(const char* reader, const uint8_t* data, size_t size)
{
    setUp();
    feed(QString::fromLatin1(reader), KpFuzzFeeds::bytesOf(data, size));
    return 0;
}

} // namespace KpFuzzEditorTargets
