/*
 * Keeps the accepted card types as a static map from display name to card id, filled from an XML
 * file or, if that cannot be opened, from a built-in list. The object is created and read on first
 * use.
 */
#include "KpCreditCards.h"

#include <QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpMasterDataFile.h"
#include "KpNetworking.h"

QMap<QString, QString> KpCreditCards::creditcards;
KpCreditCards* KpCreditCards::theInstance = nullptr;

namespace {
// Parsed by the same loop as the file, so its element names must match those read() asks for. With
// it, brand("Mastercard") answers "MAST".
const char* const builtInTypes =
    "<content><creditcardtype><creditcardid>VISA</creditcardid><name>VISA</name>"
    "</creditcardtype><creditcardtype><creditcardid>MAST</creditcardid><name>Mastercard</name>"
    "</creditcardtype></content>";
}

KpCreditCards::KpCreditCards()
{
    creditcards.clear();
    read();
}

KpCreditCards* KpCreditCards::instance()
{
    if (!theInstance)
        theInstance = new KpCreditCards;
    return theInstance;
}

void KpCreditCards::resetInstance()
{
    delete theInstance;
    theInstance = nullptr;
    creditcards.clear();
}

void KpCreditCards::read()
{
    const QString path = KpMasterDataFile::path(QStringLiteral("creditcardtypes.xml"));
    QDomDocument document;
    switch (KpMasterDataFile::read(path, document, "KpCreditCards::read")) {
    case KpMasterDataFile::Read:
        break;
    case KpMasterDataFile::NotOpened:
        document.setContent(QByteArray(builtInTypes));
        break;
    // Only an unopened file brings in the built-in types; a malformed one adds nothing.
    case KpMasterDataFile::Malformed:
        return;
    }

    const QDomElement content = KpMasterDataFile::contentNode(document.documentElement());
    for (QDomElement entry = content.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        // Nothing is cleared in read(), so a later read replaces equal names and keeps the others.
        creditcards.insert(KpMasterDataFile::field(entry, QStringLiteral("name")),
                           KpMasterDataFile::field(entry, QStringLiteral("creditcardid")));
    }
}

QStringList KpCreditCards::toQStringList() const
{
    return creditcards.keys();
}

QString KpCreditCards::brand(const QString& name) const
{
    // Entries are stored even without a name; this test keeps them from being answered.
    if (name.isEmpty())
        return QString();
    return creditcards.value(name);
}

bool KpCreditCards::updateViaNet(KpNetworking* networking)
{
    if (!networking || !networking->updateCreditCardList()) {
        qDebug() << "KpCreditCards::updateViaNet <-- the card types were not refreshed.";
        return false;
    }
    read();
    return true;
}
