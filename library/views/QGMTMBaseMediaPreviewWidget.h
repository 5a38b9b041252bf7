#pragma once

#include "library/data/QGMTMBaseLoadingData.h"
#include "library/views/QGMTMBaseMediaControl.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMMediaSortModel.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

class QGMShellFileDropFilter;
class QGMTMLoadingMediaData;
class QGMTMMediaListWidget;
class QGMTMMediaTableWidget;

// The media bin: the user's own video, picture and audio files. Imports run on the probing worker; each probed
// file is filed as a node of the media manager (a file already in the bin takes the fresh descriptor instead).
// Filing one file costs the same however full the bin is: one row is inserted, duplicates are found by path.
class QGMTMBaseMediaPreviewWidget : public QGMTMBaseDataPreviewWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseMediaPreviewWidget(QGMTMIManager *manager, QWidget *parent = nullptr);
    // A bin whose manager comes later (setManager or setViewData).
    explicit QGMTMBaseMediaPreviewWidget(QWidget *parent) : QGMTMBaseMediaPreviewWidget(nullptr, parent) {}
    ~QGMTMBaseMediaPreviewWidget() override;

    void importPaths(const QStringList &paths, bool showProgress);
    void importPath(const QString &path, bool showProgress);
    void setMediaControl(QGMTMBaseMediaControl *control, bool notOwned);
    QGMTMBaseMediaControl *mediaControl() const { return m_control; }
    void setControlOnTop(bool onTop);
    void clearViewSelection();
    void selectResourceRow(QGMTMIResources *resource);
    static void setOpenFileFilter(const QString &filter);
    static QString openFileFilter();

    QGMTMLoadingMediaData *importThread() const { return m_thread; }
    QGMTMMediaListWidget *mediaList() const;
    QGMTMMediaTableWidget *mediaTable() const;
    const QStringList &reimportedPaths() const { return m_reimported; }
    const QList<QGMTMIResources *> &addedResources() const { return m_added; }
    bool showsProgress() const { return m_showProgress; }
    bool announcesImports() const { return m_announce; }

    virtual void resetViewData();
    virtual bool replaceExistingResource(QGMTMIResources *resource);

signals:
    void emitMediaRecorder();
    void emitLoadingMediaFile(const QList<QGMTMIResources *> &resources);
    // The user changed what the project file keeps of the bin: its items, their order or their names.
    void emitBinChanged();

public slots:
    virtual void onLoadFile();
    virtual void addFileToList(void *info);
    virtual void deleteDataNode(QGMTMDataNode *node);
    virtual void deleteALLDataNode();
    virtual void showDetails(QGMTMDataNode *) {}
    virtual void loadingState(QGMTMLoadingData) {}
    virtual void loadingThreadFinished(QStringList failures);
    virtual void loadingStartFileInfo();
    virtual void ErrorModelIndexList(const QGMTMDataNodePtrList &) {}

    void retranslate() override;
    void deleteSelectedDataNode() override;
    void ListStyleChanged(QGMTMBasePreviewTool::ListStyle style) override;
    void refreshDataList() override;

    void rename(QGMTMDataNode *node);
    void refreshSort(QGMTMMedieSortStyle style);
    // The views put in the order the project already keeps: no change to it.
    void resort(QGMTMMedieSortStyle style);
    void deleteDataNodeList(const QGMTMDataNodePtrList &nodes);
    void OnShellFileItems(QList<QGMShellFileItem> items);
    void changeName(const QModelIndex &index, const QString &text);
    void viewMouseDoubleClickEvent(QMouseEvent *event);

protected:
    // Missing files: ask with their paths and, when the answer is yes, remove those still in the library.
    void removeMissingAfterPrompt(const QGMTMDataNodePtrList &nodes,
                                  const std::function<int(const QStringList &)> &ask);
    QGMTMBaseListWidget *createListWidget() override;
    QGMTMBaseTableWidget *createTableWidget() override;
    void updateDrawLayout() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Files a node that reached the manager outside an import (a restored project) under its file's path, so
    // that importing the file again finds it.
    void fileNodeByPath(QGMTMDataNode *node);
    // The node this bin holds for the file, or null.
    QGMTMDataNode *nodeOfPath(const QString &path) const;
    // Both views take the sort style and sort again with their rows read afresh.
    void resortViews(QGMTMMedieSortStyle style);
    // The shell's file dialog; a test may answer without one.
    virtual QList<QGMShellFileItem> chooseFiles(const QString &folder);

private:
    void startImport();
    void startUserImport();
    void connectControl();
    void showState();
    void forgetNode(QGMTMDataNode *node);
    QList<QGMTMDataNode *> visibleSelection(bool all) const;

    QGMTMBaseMediaControl *m_control = nullptr;
    bool m_controlOnTop = true;
    bool m_controlNotOwned = false;
    QList<QGMTMIResources *> m_added;
    bool m_announce = false;
    bool m_showProgress = true;
    QGMTMLoadingMediaData *m_thread = nullptr;
    QStringList m_reimported;
    QGMShellFileDropFilter *m_dropFilter = nullptr;
    // Path of each filed file to its node and that node's serial (a node deleted elsewhere is not taken).
    QHash<QString, QPair<QGMTMDataNode *, quint64>> m_byPath;
};
