#pragma once

// The library page of the user's media: the bin's empty-state placeholder, the details dialog, the offer to
// remove files that no longer exist, the check that a file still exists before it goes to the timeline, and the
// bin's part of the project file (the media cache).

#include "library/views/QGMTMBaseMediaPreviewWidget.h"

#include <QList>
#include <QStringList>

#include <mutex>

class QDomDocument;
class QDomElement;
class QLabel;
class QGMBaseButton;
class QGMLoadingDlg;
class QGMTMMediaManager;

using QGMTMMediaPageBase = QGMTMBaseMediaPreviewWidget;

class QGMTMMediaPreviewWidget : public QGMTMMediaPageBase
{
    Q_OBJECT
public:
    explicit QGMTMMediaPreviewWidget(QWidget *parent = nullptr);
    ~QGMTMMediaPreviewWidget() override;

    QGMBaseButton *importButton() const { return m_btnImport; }
    QLabel *hintLabel() const { return m_lblHint; }
    QGMWidget *placeholder() const { return m_placeholder; }
    QGMTMMediaManager *mediaManager() const;
    QGMLoadingDlg *loadingDialog() const { return m_loadingDlg; }

    void updateDrawLayout() override;

public slots:
    void retranslate() override;
    void setViewData(QGMTMBaseNode *node) override;
    void showDetails(QGMTMDataNode *node) override;
    virtual void clearData();
    virtual void SaveMediaCacheInfos(QDomDocument &document, QDomElement &element);
    // Runs on the project-reading thread: builds the nodes of the cached files that still exist, without
    // touching the manager or the views.
    virtual void GetMediaCacheInfos(QDomElement &element);
    // GUI thread, after GetMediaCacheInfos: files the nodes it built and shows them.
    virtual void GetMediaCacheInfosUpdateUI();
    virtual void refreshBtnControl();
    void addToProject(const QModelIndex &index) override;
    void ErrorModelIndexList(const QGMTMDataNodePtrList &nodes) override;
    void loadingState(QGMTMLoadingData state) override;
    void loadingThreadFinished(QStringList failures) override;
    // Another page of the media category changed the node list: both views read it again in the stored order.
    void DataListChanged(QObject *origin) override;
    void refreshDataList() override;
    // A filed file ends the empty state: the placeholder goes as the views come.
    void addFileToList(void *info) override;

protected:
    // The failure dialog's result for the removal offer; a test may answer without running it.
    virtual int runRemovalPrompt(const QStringList &paths);
    virtual int runDetails(QGMTMDataNode *node);

private:
    void showEmptyState();

    QGMBaseButton *m_btnImport = nullptr;
    QLabel *m_lblHint = nullptr;
    QGMWidget *m_placeholder = nullptr;
    QGMLoadingDlg *m_loadingDlg = nullptr;

    // Handed from the project-reading thread to the GUI thread.
    std::mutex m_loadedMutex;
    QList<QGMTMDataNode *> m_loadedNodes;
    int m_loadedSortStyle = -1;
};
