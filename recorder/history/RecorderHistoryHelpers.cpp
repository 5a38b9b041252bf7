/*
 * Turns a saved picture into a history record and passes output-format choices on to
 * buildOutputFormat. For a snapshot, the slashes of the path are made uniform first, because the
 * duration lookups, the file name and the thumbnail's digest all work from that text. The record
 * is then filled, a thumbnail is written if none exists, and the record goes to addHistoryItem
 * before it is returned.
 */
#include "recorder/history/RecorderHistoryHelpers.h"

#include "online/MD5Digest.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/MediaFileHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace {

// The settings' snapshot format names the thumbnail's suffix; anything but a plain format word (which could
// lead the name out of the folder) falls back to PNG.
QString thumbnailFormat()
{
    const QString format = RecorderSettings::getInstance()->general->snapshotFormat;
    static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // The word serves as both the file suffix and the image writer's format name: "jpg" is used as
    // it stands, "../x" gives "png".
    return plainWord.match(format).hasMatch() ? format : QStringLiteral("png");
}

QDateTime creationTimeOf(const QFileInfo &file)
{
    // Not every file system records a birth time; the last change is the closest thing then.
    const QDateTime born = file.birthTime();
    return born.isValid() ? born : file.lastModified();
}

} // namespace

HistoryRecord addSnapshotToHistory(const QString &path)
{
    HistoryRecord record;
    const QImage picture(path);
    const QFileInfo file(path);
    record.filePath = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    record.fileSize = file.size();
    record.size = sizeToText(quint64(record.fileSize));
    const QDateTime created = creationTimeOf(file);
    record.createTimeText = created.toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    record.createTime = created.toMSecsSinceEpoch();
    record.time = mediaFileDurationText(record.filePath);
    record.duration = mediaFileDuration(record.filePath);
    // A picture that cannot be decoded has no width or height and gives "0*0" here.
    record.resolution = QStringLiteral("%1*%2").arg(picture.width()).arg(picture.height());
    const QString name = record.filePath.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.b.png" gives "png", and a name without a dot gives an empty
    // extension.
    record.extension = dot < 0 ? QString() : name.mid(dot + 1);
    record.format = record.extension;
    record.isVideo = true;
    record.isNew = true;
    record.isImage = true;

    const QString format = thumbnailFormat();
    // The digest covers the slash-normalised path, so C:\shots\a.png and C:/shots/a.png share one
    // thumbnail.
    const QString digest = QString::fromStdString(MD5Digest(record.filePath.toUtf8().toStdString()).toHexString());
    const QString thumbnail = recorderTempDir() + QLatin1Char('/') + digest + QLatin1Char('.') + format;
    // The aspect ratio is kept, so 1920 x 1080 becomes 120 x 67.
    if (!QFile::exists(thumbnail) && !picture.isNull())
        picture.scaled(120, 120, Qt::KeepAspectRatio, Qt::FastTransformation)
            .save(thumbnail, format.toLatin1().constData());
    record.imagePath = thumbnail;

    addHistoryItem(&record);
    return record;
}

void resolveOutputFormat(const QString &category, const QString &formatId, int mode, OutputFormatInfo *info)
{
    buildOutputFormat(category, formatId, mode, info);
}
