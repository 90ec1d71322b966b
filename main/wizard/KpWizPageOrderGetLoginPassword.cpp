/*
 * Asks for a user name or e-mail address and has the reminder for that account mailed. The line
 * edit is not kept in a member: isComplete and validate find it by its object name "loginEdit", so
 * that name must stay the same in all three places. The request itself is made in validate,
 * through the online wizard's networking.
 */
#include "KpWizPageOrderGetLoginPassword.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

KpWizPageOrderGetLoginPassword::KpWizPageOrderGetLoginPassword(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderGetLoginPassword::KpWizPageOrderGetLoginPassword() = default;

KpWizPageOrderGetLoginPassword::~KpWizPageOrderGetLoginPassword() = default;

KpWizPageOrder* KpWizPageOrderGetLoginPassword::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderGetLoginPassword(element, parent);
}

qint8 KpWizPageOrderGetLoginPassword::confirmReady()
{
    // The reminder needs the online wizard's networking, so in any other wizard the answer is 0.
    return wizardOrderNet() ? 2 : 0;
}

QWidget* KpWizPageOrderGetLoginPassword::createContentWidget()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("securityQuestionScreen"));
    auto* grid = new QGridLayout(frame);
    // The outer rows and columns take up the spare room: 10 parts above and 20 below put the form
    // about a third of the way down, and equal side columns centre it.
    grid->setRowStretch(0, 10);
    grid->setColumnStretch(0, 10);
    grid->setColumnStretch(3, 10);
    grid->setRowStretch(3, 20);
    auto* explanation = new QLabel(
        KpTR::TRANSLATE(tr("<qt>Please enter your user name or the e-mail address you used to register.<p>We will "
                           "mail the reminder to the e-mail address you provided when when you registered.<qt>"),
                        tr("@<qt>Bitte geben Sie Ihr Login oder die zur Anmeldung verwendete E-Mailadresse an.<p>Wir "
                           "verschicken die Eselsbr&uuml;cke an die entsprechend hinterlegte E-Mailadresse.</qt>")),
        frame);
    explanation->setWordWrap(true);
    grid->addWidget(explanation, 1, 1, 1, 2);
    grid->addWidget(new QLabel(KpTR::TRANSLATE(tr("Login:"), tr("@Benutzername:")), frame), 2, 1);
    KpLineEdit* edit = createLineEdit(frame, "loginEdit", true);
    // Room for about 20 average characters plus 12 pixels: at 7 pixels a character this is 152.
    // Longer input scrolls, up to the 45 characters allowed below.
    edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * 20 + 12);
    edit->setMaxLength(45);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    // A disabled field takes the window's colour and so blends into the page.
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    grid->addWidget(edit, 2, 2, Qt::AlignLeft);
    return frame;
}

bool KpWizPageOrderGetLoginPassword::isComplete() const
{
    // Before the content is built there is no field to find, and the page counts as complete.
    auto* edit = findChild<KpLineEdit*>(QStringLiteral("loginEdit"));
    if (!edit)
        return true;
    const bool legal = !edit->text().isEmpty();
    // Besides answering, this keeps the field's marking in step with its text. Only emptiness is
    // tested, so a single blank passes.
    edit->setLegal(legal);
    return legal;
}

qint8 KpWizPageOrderGetLoginPassword::validate()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    auto* edit = findChild<KpLineEdit*>(QStringLiteral("loginEdit"));
    QString question;
    // The checks run from left to right, so networking is used only when it exists. The box
    // appears only when the request reports success; the answer is 2 in either case.
    if (wizard && wizard->networking()
        && wizard->networking()->getSecurityQuestion(edit ? edit->text() : QString(), &question))
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("The reminder has been mailed to the e-mail address associated with the account."),
                            tr("@<qt>Die Eselsbr&uuml;cke wurde an die hinterlegte E-Mailadresse verschickt.</qt>")),
            KpTR::TRANSLATE(tr("Please check your appropriate mailbox."),
                            tr("@<qt>Bitte pr&uuml;fen Sie die entsprechend E-Mailbox.</qt>")),
            QMessageBox::Ok, QMessageBox::Ok);
    return 2;
}
