#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Tells the user, in one box over the main window, what this run could not do with the files of its own: each
// file set aside or left unread (which file, why, where the old one was put, see takeFileNotices), and each of
// settingsFolders that cannot be written (read-only, full). Each notice is told once; nothing is shown when there
// is none. Call it once the main window is shown. The text told, empty when there was none.
QString showFileNotices(QWidget *parent, const QStringList &settingsFolders);
// The text of the box for the notices of the run and the folders (the notices are taken); empty when all is well.
QString fileNoticeText(const QStringList &settingsFolders);
