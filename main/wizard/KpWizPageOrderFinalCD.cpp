/*
 * Reuses the text page's screen and file reading, but hands the file's text and the path of any
 * disc image to KpCDBurnRun, which composes the closing text.
 */
#include "KpWizPageOrderFinalCD.h"

#include "KpCDBurnRun.h"
#include "KpTR.h"
#include "KpWizardOrderCD.h"

KpWizPageOrderFinalCD::KpWizPageOrderFinalCD(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderDisplayText(element, parent)
{
    // Runs after the base constructor and replaces the name it read from "textfile".
    setTextFileName(element.attribute(QStringLiteral("textFile"), QStringLiteral("cdsend2.txt")));
}

KpWizPageOrderFinalCD::KpWizPageOrderFinalCD() = default;

KpWizPageOrderFinalCD::~KpWizPageOrderFinalCD() = default;

KpWizPageOrder* KpWizPageOrderFinalCD::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderFinalCD(element, parent);
}

QWidget* KpWizPageOrderFinalCD::createContentWidget()
{
    return createTextScreen("finalCDScreen", "finalCDTextLabel");
}

QString KpWizPageOrderFinalCD::createText()
{
    KpWizardOrderCD* cd = wizardOrderCD();
    // Stays empty outside a CD wizard.
    const QString imagePath = cd ? cd->finalImagePath() : QString();
    const QString address = textFileName().isEmpty() ? QString() : readTextFile(textFileName());
    return KpCDBurnRun::finalText(imagePath, address, false);
}
