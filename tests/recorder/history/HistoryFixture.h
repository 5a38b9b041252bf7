#pragma once

// Real history items for the history list and window tests: recordings made with ffmpeg in the recorder's
// output folders, their thumbnails, a snapshot and History.xml, plus a helper that answers modal boxes.

#include "../../vidloom/MediaSamples.h"
#include "../settings/RecorderTestHome.h"

#include "online/MD5Digest.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/QAskTipDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/MediaFileHelpers.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMMessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace fixture {

inline QString videoFolder()
{
    QString folder = RecorderSettings::getInstance()->outputPaths->videoFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    QDir().mkpath(folder);
    return folder;
}

inline QString snapshotFolder()
{
    QString folder = RecorderSettings::getInstance()->outputPaths->snapshotFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    QDir().mkpath(folder);
    return folder;
}

// The record a finished recording writes, with its first-frame thumbnail (60 x 45, named by the MD5 digest).
inline HistoryRecord recordOf(const QString &path, bool video, const QString &format, qint64 createdMs, bool isNew)
{
    HistoryRecord r;
    r.filePath = path;
    r.isVideo = video;
    r.isNew = isNew;
    r.format = format;
    r.extension = QFileInfo(path).suffix();
    r.fileSize = QFileInfo(path).size();
    r.size = sizeToText(quint64(r.fileSize));
    r.createTime = createdMs;
    r.createTimeText = QDateTime::fromMSecsSinceEpoch(createdMs).toString("dd-MM-yyyy hh:mm");
    r.duration = mediaFileDuration(path);
    r.time = mediaFileDurationText(path);
    const QImage still = video ? mediaFileCoverImage(path) : QImage();
    if (!still.isNull()) {
        r.resolution = QString("%1*%2").arg(still.width()).arg(still.height());
        const QString thumb = recorderTempDir() + '/'
                              + QString::fromStdString(MD5Digest(path.toUtf8().toStdString()).toHexString()) + ".jpg";
        still.scaled(60, 45).save(thumb, "JPG");
        r.imagePath = thumb;
    }
    return r;
}

// Answers every modal box that comes up while it lives: answer(box) returns the text of the button to press
// (empty: leave it to another handler). The texts of the boxes seen are kept in order.
class ModalAnswerer : public QObject
{
public:
    using Answer = std::function<QString(QGMMessageBox *box)>;

    explicit ModalAnswerer(Answer answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start(20);
    }

    QStringList texts;
    bool deleteFilesToo = false; // ticks the check box of a QAskTipDlg before answering

private:
    void poll()
    {
        auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        const QString button = m_answer(box);
        if (button.isEmpty())
            return;
        m_last = box;
        texts << box->wrappedText().simplified();
        if (auto *ask = qobject_cast<QAskTipDlg *>(box))
            if (ask->checkBox()->isChecked() != deleteFilesToo)
                ask->checkBox()->click();
        for (QGMBaseButton *b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        qWarning("no button %s", qPrintable(button));
        box->reject();
    }

    Answer m_answer;
    QTimer m_timer;
    QPointer<QGMMessageBox> m_last;
};

// Pixels close to a colour (JPEG and scaling move them a little).
inline bool near(QRgb pixel, const QColor &colour, int tolerance = 24)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

inline QString historyText()
{
    return QString::fromUtf8(readAll(historyFilePath()));
}

} // namespace fixture
