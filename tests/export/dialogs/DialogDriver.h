// Opens the export format dialog as the work area does, and answers modal dialogs from the event loop.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QExportSettingWgt.h"
#include "export/dialogs/QFormatDlg.h"
#include "export/dialogs/QFormatSettingDlg.h"
#include "export/dialogs/QSettingDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMTableView.h"


#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace exporttest {

// The work area's steps before exec().
inline void prepareDialog(QFormatDlg &dlg, QFormatSourceMgr &source, const QMediaFormatInfo &project,
                          qint64 duration, bool video, const QString &name, const QString &folder)
{
    dlg.exportSettingWidget()->setOutputFolder(folder);
    dlg.exportSettingWidget()->setOutputName(name);
    dlg.exportSettingWidget()->setThreadCount(0);
    dlg.setFormatSource(&source);
    dlg.setDuration(duration);
    dlg.setProjectSize(project.width, project.height);
    dlg.setProjectFormat(&project);
    dlg.setVideoMode(video, nullptr);
}

// Runs action on the next modal dialog that opens (polling from the event loop).
inline void whenModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(20);
}

inline QString currentTitle(QFormatDlg &dlg)
{
    const QModelIndex current = dlg.formatView()->currentIndex();
    return current.isValid() ? dlg.sortModel()->index(current.row(), 1).data().toString() : QString();
}

// Rows shown in the list, by format id.
inline QStringList shownIds(QFormatDlg &dlg)
{
    QStringList ids;
    for (int row = 0; row < dlg.sortModel()->rowCount(); ++row) {
        auto *chunk = static_cast<IBaseChunk *>(dlg.sortModel()->mapToSource(dlg.sortModel()->index(row, 0)).internalPointer());
        ids << QString::number(chunk->number());
    }
    return ids;
}

// Clicks the row of a format id in the list.
inline bool clickFormat(QFormatDlg &dlg, const QString &id)
{
    const int row = shownIds(dlg).indexOf(id);
    if (row < 0)
        return false;
    QGMTableView *view = dlg.formatView();
    const QModelIndex index = dlg.sortModel()->index(row, 1);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return view->currentIndex().row() == row;
}

// Picks the item with text in a list as a user does: keyboard steps on the focused list.
inline bool chooseItem(QComboBox *list, const QString &text)
{
    const int target = list->findText(text, Qt::MatchExactly);
    if (target < 0 || !list->isEnabled())
        return false;
    list->setFocus();
    while (list->currentIndex() != target) {
        const int before = list->currentIndex();
        QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        if (list->currentIndex() == before)
            return false;
    }
    return true;
}

inline QGMBaseButton *categoryButton(QFormatDlg &dlg, const QString &text)
{
    for (QGMBaseButton *b : dlg.categoryBar()->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

inline QStringList visibleCategories(QFormatDlg &dlg)
{
    QStringList texts;
    for (QGMBaseButton *b : dlg.categoryBar()->buttons())
        if (!b->isHidden())
            texts << b->text();
    return texts;
}

} // namespace exporttest
