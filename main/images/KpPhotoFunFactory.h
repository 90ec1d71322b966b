#ifndef KPPHOTOFUNFACTORY_H
#define KPPHOTOFUNFACTORY_H

#include "KpModeFactory.h"

class QDialog;

// Builds the photo-fun editor as a dialog for the picture editor.
// TODO(main/images): the photo-fun editor is not built yet; there is no dialog.
class KpPhotoFunFactory : public KpModeFactory
{
    Q_OBJECT
public:
    static KpPhotoFunFactory* instance();
    // The photo-fun dialog, built on first use; null while the editor is not available.
    QDialog* addDialog();

private:
    KpPhotoFunFactory() = default;
};

#endif // KPPHOTOFUNFACTORY_H
