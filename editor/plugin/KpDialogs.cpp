/*
 * Puts each modal question either to an installed answerer or to the matching Qt dialog. The
 * choice is made anew at each call from one shared pointer, which setAnswerer() replaces, so a
 * change takes effect with the next question.
 */
#include "KpDialogs.h"

#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>

namespace fun_040904 {

namespace {

// The one holder of the answerer, created at first use. It is returned by reference so that
// setAnswerer() can assign through it.
std::shared_ptr<KpDialogs::Answerer>& current()
{
    static std::shared_ptr<KpDialogs::Answerer> answerer;
    return answerer;
}

} // namespace

QColor KpDialogs::color(const QColor& initial, QWidget* parent, const QString& title)
{
    // The local copy keeps the answerer alive until its answer is back, even if setAnswerer()
    // replaces it meanwhile. The other questions do the same.
    if (auto a = current())
        return a->color(initial, parent, title);
    return QColorDialog::getColor(initial, parent, title, QColorDialog::ShowAlphaChannel);
}

// The options reach only the Qt dialog; an answerer is not told of them.
QFont KpDialogs::font(bool* ok, const QFont& initial, QWidget* parent, const QString& title,
                      QFontDialog::FontDialogOptions options)
{
    if (auto a = current())
        return a->font(ok, initial, parent, title);
    return QFontDialog::getFont(ok, initial, parent, title, options);
}

QString KpDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter)
{
    if (auto a = current())
        return a->saveFileName(parent, caption, folder, filter);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString KpDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter)
{
    if (auto a = current())
        return a->openFileName(parent, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString KpDialogs::existingDirectory(QWidget* parent, const QString& caption,
                                     const QString& folder)
{
    if (auto a = current())
        return a->existingDirectory(parent, caption, folder);
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

// Without a dialog the result is the same as a cancel, and the answerer is not asked, so it gets
// no null dialog from here.
int KpDialogs::exec(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (auto a = current())
        return a->exec(dialog);
    return dialog->exec();
}

// Handing back the previous answerer lets a caller install its own for a while and then restore
// the old one.
std::shared_ptr<KpDialogs::Answerer> KpDialogs::setAnswerer(std::shared_ptr<Answerer> answerer)
{
    std::shared_ptr<Answerer> previous = current();
    current() = std::move(answerer);
    return previous;
}

std::shared_ptr<KpDialogs::Answerer> KpDialogs::answerer()
{
    return current();
}

} // namespace fun_040904
