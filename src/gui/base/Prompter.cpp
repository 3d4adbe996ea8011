/*
 * Builds each message box afresh and runs it modally, so a call returns only once the box is
 * closed. All three methods go through one helper that reports whether Yes was pressed; warn and
 * inform drop that result, and ask passes it on.
 */
#include "gui/base/Prompter.h"

#include <QMessageBox>

namespace {

// A box's text may carry a player's name or a set's: it is shown as typed, never as markup.
bool show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
          QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void MessageBoxPrompter::warn(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void MessageBoxPrompter::inform(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool MessageBoxPrompter::ask(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default, so Enter declines, and Escape counts as No too.
    return show(parent, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}
