#pragma once

#include "library/views/QGMTMBaseDataPreviewWidget.h"

// The page of a category whose items come from the stock list and may have to be downloaded first: its
// item buttons and menu drive the program's download queue, and items of a new configuration file join it.
class QGMTMCommonDataPreviewWidget : public QGMTMBaseDataPreviewWidget
{
    Q_OBJECT
public:
    explicit QGMTMCommonDataPreviewWidget(QWidget *parent = nullptr);

    // The node at the list view's current index; null when none.
    QGMTMDataNode *currentDataNode() const;
    // The folder whose partial downloads the page may delete.
    static QString downloadFolder();
    // Deletes savePath + "_tmp" when it exists and lies inside the download folder; false when a file stays.
    static bool removePartialFile(const QString &savePath);

public slots:
    void deleteDownload(const QModelIndex &index) override;
    void deleteDownloadAll() override;
    void deleteDownloadedRes(const QModelIndex &index) override;
    void redownload(const QModelIndex &index) override;
    void download(const QModelIndex &index) override;
    void downloadAll() override;
    void deleteSelectedDataNode() override;
    void setViewData(QGMTMBaseNode *node) override;
    bool addNewMediaConfig(const QString &path);

private:
    void queueNode(QGMTMDataNode *node);
};
