#include "KpWizPageOrderSelectBurner.h"

#include "KpCDBurner.h"
#include "KpCheckBox.h"
#include "KpInfoWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpWizardOrderCD.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpWizPageOrderSelectBurner::tr(english), KpWizPageOrderSelectBurner::tr(german));
}

// The terms window, made once and kept for the whole program.
KpInfoWindow* termsWindow()
{
    static KpInfoWindow* window = nullptr;
    if (!window) {
        window = new KpInfoWindow(nullptr, "infowindow_termsconditions");
        window->setWindowTitle(tr2("Terms and conditions", "@AGB"));
        window->setContent(QStringLiteral("termsconditions"));
    }
    return window;
}

} // namespace

KpWizPageOrderSelectBurner::KpWizPageOrderSelectBurner(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderSelectBurner::KpWizPageOrderSelectBurner() = default;

KpWizPageOrderSelectBurner::~KpWizPageOrderSelectBurner() = default;

KpWizPageOrder* KpWizPageOrderSelectBurner::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderSelectBurner(element, parent);
}

QWidget* KpWizPageOrderSelectBurner::createContentWidget()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("selectBurnerScreen"));
    auto* grid = new QGridLayout(frame);
    int row = 0;
    auto* explanation = new QLabel(
        tr2("<qt>You'll find the file 'pictureorder.dmg' on your desktop. It can only be written on a "
            "CD if your writer is recognized by 'Disk Copy' or 'Finder'. Otherwise please write the "
            "file to a CD with a different program.</qt>",
            "@<qt>Es wird auf ihrem Schreibtisch eine DiskImage-Datei 'Bildbestellung.dmg' angelegt. "
            "Danach wird diese mit einem CD-Brenner auf eine CD gebrannt. Dies ist nur möglich, wenn "
            "ihr Brenner vom Programm 'Disk Copy' bzw. 'Finder' als Brenner erkannt wird. Ist dies "
            "nicht der Fall oder tritt beim Brennen ein Fehler auf, können Sie diese DiskImage-Datei "
            "selber brennen, z.B. mit dem Programm 'Toast', falls sie dieses besitzen.<qt>"),
        frame);
    explanation->setWordWrap(true);
    grid->addWidget(explanation, row++, 1);
    grid->addWidget(new QLabel(tr2("Please select a CD writer", "@Bitte wählen Sie einen Brenner aus"), frame),
                    row++, 1);
    myWriterComboBox = new QComboBox(frame);
    myWriterComboBox->setObjectName(QStringLiteral("selectBurnerCombo"));
    myWriterComboBox->addItems(KpCDBurner::list());
    myWriterComboBox->setCurrentIndex(myWriterComboBox->count() > 0 ? 0 : -1);
    QPalette palette = myWriterComboBox->palette();
    palette.setColor(QPalette::Base, Qt::white);
    myWriterComboBox->setPalette(palette);
    grid->addWidget(myWriterComboBox, row++, 1);
    grid->addWidget(new QLabel(frame), row++, 1);

    if (config().attributeToBool(QStringLiteral("must_confirm_agb"), true)) {
        myTermsCheckBox = new KpCheckBox(
            tr2("I accept the terms and conditions.", "@Ich habe die AGB zur Kenntnis genommen und akzeptiere sie."),
            frame);
        myTermsCheckBox->setObjectName(QStringLiteral("terms"));
        if (myFactory)
            myFactory->makeActiveBaseColorWhite(myTermsCheckBox);
        connect(myTermsCheckBox, &QCheckBox::clicked, this, &KpWizPageOwn::completeChanged);
        grid->addWidget(myTermsCheckBox, row++, 1);
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch();
        const QString text = tr2("Show terms and conditions", "@AGB Anzeigen");
        QPushButton* show = myFactory ? myFactory->createButton(text, frame, "showagb", true)
                                      : new QPushButton(text, frame);
        show->setObjectName(QStringLiteral("showagb"));
        connect(show, &QPushButton::clicked, this, []() { termsWindow()->exec(); });
        buttonRow->addWidget(show);
        grid->addLayout(buttonRow, row++, 1);
    }
    grid->addWidget(new QLabel(frame), row, 1);
    for (int r = 0; r <= row; ++r)
        grid->setRowStretch(r, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    return frame;
}

bool KpWizPageOrderSelectBurner::isComplete() const
{
    if (!myTermsCheckBox)
        return true;
    const bool ticked = myTermsCheckBox->isChecked();
    myTermsCheckBox->setLegal(ticked);
    return ticked;
}

qint8 KpWizPageOrderSelectBurner::validate()
{
    KpWizardOrderCD* cd = wizardOrderCD();
    if (!cd || !myWriterComboBox)
        return 0;
    cd->setCDWriterName(myWriterComboBox->currentText());
    return 2;
}
