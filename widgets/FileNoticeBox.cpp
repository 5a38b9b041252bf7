#include "widgets/FileNoticeBox.h"

#include "platform/system/DamagedFile.h"
#include "platform/system/FolderCheck.h"
#include "widgets/QGMMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QtDebug>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("FileNoticeBox", text); }

} // namespace

QString fileNoticeText(const QStringList &settingsFolders)
{
    QStringList parts;
    for (const QString &folder : settingsFolders) {
        // The probe's name is hidden and ours; it is removed at once.
        // A settings file is a few kilobytes: a folder without a free block is full for it.
        const int error = folderWriteError(folder, QStringLiteral(".settings-probe"), 0, 1);
        if (error)
            addFileNotice({folder, tr("cannot be written: %1").arg(folderErrorText(error)), QString()});
    }
    for (const FileNotice &notice : takeFileNotices()) {
        const QString file = QDir::toNativeSeparators(notice.file);
        if (!notice.setAsidePath.isEmpty())
            parts << tr("The file %1 %2.\nIt was set aside as %3, and the program goes on with its defaults.")
                         .arg(file, notice.reason, QDir::toNativeSeparators(notice.setAsidePath));
        else
            parts << tr("%1 %2.\nChanges made now may not be kept.").arg(file, notice.reason);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString showFileNotices(QWidget *parent, const QStringList &settingsFolders)
{
    const QString text = fileNoticeText(settingsFolders);
    if (text.isEmpty())
        return text;
    // Also on the error channel, where the reasons were told before.
    qWarning().noquote() << "Told the user:" << text;
    // The product's name on its title bar, as every other box of the program has.
    QGMMessageBox box(parent);
    box.setWindowTitle(tr("Files that could not be used"));
    if (parent && (parent->windowFlags() & Qt::WindowStaysOnTopHint))
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setButtons(QGMMessageBox::OkSet);
    box.setIconType(QGMMessageBox::WarningIcon);
    box.setText(text);
    box.exec();
    return text;
}
