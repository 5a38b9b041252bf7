#pragma once

// The history window's list of recordings and snapshots: loads History.xml into rows, shows them in a
// two-column table, and selects, plays, renames, locates, deletes, filters, sorts and searches them. It also
// exports the trimmed range of an item as a new numbered file through the conversion object and writes
// edited audio tags into files. GUI thread.

#include "recorder/history/GMConverterObject.h"
#include "recorder/history/QHistorModel.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMWidget.h"

#include <QList>
#include <QPoint>

class QAction;
class QLabel;
class QGMMenu;
class QHistoryChunk;
class QHistoryDelegateEx;
class QTableViewEx;
class QVideoEditingSettings;
struct HistoryRecord;
namespace recorder {
class QConvertProgressDlg;
}

class QHistoryListWgt : public QGMWidget
{
    Q_OBJECT

public:
    explicit QHistoryListWgt(QWidget *parent = nullptr);
    ~QHistoryListWgt() override;

    // Path and kind flags of the table's current row (empty and false without one).
    void currentItemInfo(QString &path, bool &isVideo, bool &isImage) const;
    QVideoEditingSettings *currentEditSettings() const;
    bool hasItems() const;
    bool selectItemByPath(const QString &path);
    void selectItemByRow(int row);
    void applySort(int mode, bool ascending);
    // Writes the edit item's audio tags into its file; a failure is shown in a message box.
    bool writeEditItemTags();

    QTableViewEx *view() const { return m_historyView; }
    QLabel *nothingLabel() const { return m_labNothing; }
    QHistorySortModel *sortModel() const { return m_sortModel; }
    QHistoryChunk *currentItem() const { return m_currentItem; }
    QHistoryChunk *editItem() const { return m_editItem; }
    QGMMenu *tableMenu() const { return m_menu; }
    recorder::QConvertProgressDlg *progressDialog() const { return m_progressDlg; }
    GMConverterObject *converter() const { return m_converter; }
    // Every row, in the order of the row vector (newest first after loading).
    QList<QHistoryChunk *> allItems() const { return m_allItems; }

    // Removes empty folders upwards from the deleted file's folder, only inside one of the recorder's
    // output folders (or the item's stop folder) and never that folder itself.
    static void removeEmptyFolders(const QString &filePath, const QStringList &stopFolders);
    // The name with the old extension, and the path that a rename to it gives (the old one when unchanged).
    static QString renamedPath(const QString &oldPath, const QString &newName);

signals:
    void emitPlayFile(QString path, bool picture, bool playNow, qlonglong start);
    void emitClosePlayFile(bool keepTime);
    void emitCurrentItemChanged(bool single, bool isVideo, bool isImage);
    void emitEdit();
    void emitEditSettings(QVideoEditingSettings *settings);
    void emitCancelSelect();
    void emitChangeNameFailureToolTip(QPoint point, int kind);
    void emitConvertFinish();

public slots:
    void OnSearchString(const QString &text);
    void showFileType(int type);
    void OnSetCurrentPlayTime(qlonglong time);
    void OnLocateCurrentItem();
    void OnAddSnapshot(const QString &path);
    void ActDeleteFile();
    void ActDeleteAll();
    void OnExport(bool replace);
    void convertFile(VEEditConfig config);
    void getConvertParamConfig(ConvertConfig &config, QHistoryChunk *chunk);
    void convertedStart();
    void convertProgress(uint percent);
    void convertedFinish(bool success);
    void cancelConvert();

private slots:
    void showToolTip(const QModelIndex &index);
    void ClickItemView(const QModelIndex &index);
    void doubleClickItemView(const QModelIndex &index);
    void showTableMenu(const QPoint &point);
    void OnCurrentIndexChanged(const QModelIndex &index);
    void ItemNameChange(const QModelIndex &index, const QString &name);
    void changeNameFailureToolTip(QPoint point, int kind);
    void ActPlayFile();
    void OnActLocation();
    void OnActRename();
    void OnActEdit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateDrawLayout() override;

private:
    // Asks before a removal; deleteFiles tells whether the files go as well.
    bool confirmRemoval(const QString &question, bool &deleteFiles);
    // Takes the chunks out of the list; when asked, deletes their files and the folders that leaves empty.
    void removeChunks(const QList<QHistoryChunk *> &chunks, bool deleteFiles, bool eachFromHistory);
    void loadItems();
    // A click's handling of the row. Only a user's own click asks to remove an item whose file is missing: a row
    // the list selects by itself (at load, after a filter) shows as missing without a question.
    void handleClick(const QModelIndex &index, bool askWhenMissing);
    QHistoryChunk *chunkAtView(const QModelIndex &viewIndex) const;
    QHistoryChunk *chunkAtPoint(const QPoint &viewportPoint) const;
    QHistoryChunk *findChunk(const QString &path) const;
    void addChunkInFront(QHistoryChunk *chunk);
    // Forgets the chunk as edit and current item (announcing the closed preview) and takes it out of the
    // row vector and the lists; the caller deletes it.
    void detachChunk(QHistoryChunk *chunk);
    void resetModel();
    void updateViewVisibility();
    void disposeFiles(const QStringList &paths);
    QString currentPath() const;
    void reselect(const QString &path);
    QWidget *dialogParent() const;
    HistoryRecord recordForExport(const ConvertConfig &config) const;

    QTableViewEx *m_historyView;
    QLabel *m_labNothing;
    QHistorModel m_model;
    QHistorySortModel *m_sortModel;
    QHistoryDelegateEx *m_delegate;
    QChunkRows m_rows;
    QList<QHistoryChunk *> m_allItems;
    QList<QHistoryChunk *> m_videoItems;
    QList<QHistoryChunk *> m_audioItems;
    QHistoryChunk *m_currentItem = nullptr;
    QHistoryChunk *m_editItem = nullptr;
    QPoint m_menuPoint;
    QPoint m_clickPoint{-1, -1};
    qint64 m_playTime = 0;
    QGMMenu *m_menu;
    QAction *m_actLocation;
    QAction *m_actRename;
    QAction *m_actEdit;
    QAction *m_actPlay;
    QAction *m_actDelete;
    QAction *m_actDeleteAll;
    GMConverterObject *m_converter = nullptr;
    recorder::QConvertProgressDlg *m_progressDlg = nullptr;
    bool m_deleteSource = false;
};
