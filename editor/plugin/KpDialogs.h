#ifndef KPDIALOGS_H
#define KPDIALOGS_H

// The editor's modal questions (colour, font, file and folder choosers, and its own dialogs)
// go through this class, so that another answerer can stand in for the user (tests, a
// program that drives the editor). Without one the standard Qt dialogs are shown.
//
//   QColor c = KpDialogs::color(Qt::white, this, title);
//   if (KpDialogs::exec(dialog) == QDialog::Accepted) ...

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QFontDialog>

#include <memory>

class QDialog;
class QWidget;

namespace fun_040904 {

class KpDialogs
{
public:
    // The answerer of the questions; every operation answers as the user would.
    class Answerer
    {
    public:
        virtual ~Answerer() {}
        // An invalid colour: cancelled.
        virtual QColor color(const QColor& initial, QWidget* parent, const QString& title) = 0;
        // ok false: cancelled (the font is then ignored).
        virtual QFont font(bool* ok, const QFont& initial, QWidget* parent,
                           const QString& title) = 0;
        // An empty path: cancelled.
        virtual QString saveFileName(QWidget* parent, const QString& caption,
                                     const QString& folder, const QString& filter) = 0;
        virtual QString openFileName(QWidget* parent, const QString& caption,
                                     const QString& folder, const QString& filter) = 0;
        virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                          const QString& folder) = 0;
        // Runs one of the editor's own dialogs; answers its result code.
        virtual int exec(QDialog* dialog) = 0;
    };

    static QColor color(const QColor& initial, QWidget* parent, const QString& title);
    static QFont font(bool* ok, const QFont& initial, QWidget* parent, const QString& title,
                      QFontDialog::FontDialogOptions options = {});
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter);
    static QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter);
    static QString existingDirectory(QWidget* parent, const QString& caption,
                                     const QString& folder);
    static int exec(QDialog* dialog);

    // Installs the answerer (null: the user answers again); answers the previous one.
    static std::shared_ptr<Answerer> setAnswerer(std::shared_ptr<Answerer> answerer);
    static std::shared_ptr<Answerer> answerer();

private:
    KpDialogs() = delete;
};

} // namespace fun_040904

#endif // KPDIALOGS_H
