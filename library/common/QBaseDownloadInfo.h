#pragma once

#include <QMetaType>
#include <QString>

class QGMTMDataNode;

// The request record of one download: what to fetch, where to put it and what it must digest to. The download
// worker (online/QDownloadUnzipClass) passes it back untouched in its signals; it does not own it.
struct QBaseDownloadInfo
{
    QString url;
    QString text2;                 // not used by the worker
    QString savePath;              // the final file; the worker writes savePath + "_tmp" first
    QString unzipPath;             // folder the archive is unpacked into
    QGMTMDataNode *node = nullptr; // the caller's library node, not owned
    int data1 = 0;                 // caller data
    int data2 = 0;
    int data3 = 0;
    int data4 = 0;
    QString fileMd5;               // expected MD5 as lower-case hex; empty means no check

    // Empties url, savePath and unzipPath and forgets the node; fileMd5 stays.
    void clear();
};

Q_DECLARE_METATYPE(QBaseDownloadInfo)
Q_DECLARE_METATYPE(const QBaseDownloadInfo *)
