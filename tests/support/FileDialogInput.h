#pragma once

#include <QFileDialog>
#include <QLineEdit>

// Puts text into a file dialog's name field as a user types it. QFileDialog::selectFile() leaves that field as it
// is once the field has the focus, which the window manager gives it at a time of its own; an accept then takes
// whatever the field held. False when the dialog has no name field (a native one).
inline bool typeFileName(QFileDialog *dialog, const QString &text)
{
    auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return false;
    name->setText(text);
    return true;
}
