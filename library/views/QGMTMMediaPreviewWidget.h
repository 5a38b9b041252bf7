#pragma once

// The library page of the user's media: the bin's empty-state placeholder, the details dialog, the offer to
// remove files that no longer exist, the check that a file still exists before it goes to the timeline, and the
// bin's part of the project file (the media cache).

#include "library/views/QGMTMBaseDataPreviewWidget.h"

#include <QList>
#include <QStringList>

#include <mutex>

class QDomDocument;
class QDomElement;
class QLabel;
class QGMBaseButton;
class QGMTMMediaManager;

// The base this page builds on; the media bin's import base takes its place once it is available.
using QGMTMMediaPageBase = QGMTMBaseDataPreviewWidget;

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
    // The open dialog's filter for the whole library; the module replaces the built-in one at start-up.
    static void setImportFilter(const QString &filter);
    static QString importFilter();

    void updateDrawLayout() override;

signals:
    void emitLoadingMediaFile(const QGMTMResourceList &resources);
    void emitMediaRecorder();

public slots:
    void retranslate() override;
    void setViewData(QGMTMBaseNode *node) override;
    virtual void showDetails(QGMTMDataNode *node);
    virtual void clearData();
    virtual void SaveMediaCacheInfos(QDomDocument &document, QDomElement &element);
    // Runs on the project-reading thread: builds the nodes of the cached files that still exist, without
    // touching the manager or the views.
    virtual void GetMediaCacheInfos(QDomElement &element);
    // GUI thread, after GetMediaCacheInfos: files the nodes it built and shows them.
    virtual void GetMediaCacheInfosUpdateUI();
    virtual void refreshBtnControl();
    void addToProject(const QModelIndex &index) override;
    virtual void ErrorModelIndexList(const QGMTMDataNodePtrList &nodes);

protected:
    // The failure dialog's result for the removal offer; a test may answer without running it.
    virtual int runRemovalPrompt(const QStringList &paths);
    virtual int runDetails(QGMTMDataNode *node);

private:
    void showEmptyState();

    QGMBaseButton *m_btnImport = nullptr;
    QLabel *m_lblHint = nullptr;
    QGMWidget *m_placeholder = nullptr;

    // Handed from the project-reading thread to the GUI thread.
    std::mutex m_loadedMutex;
    QList<QGMTMDataNode *> m_loadedNodes;
    int m_loadedSortStyle = -1;
};
