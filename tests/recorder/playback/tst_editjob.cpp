// The audio block and the tags of an edit configuration handed to real engine conversions, read back by ffprobe.
#include "recorder/playback/EditJobRoutines.h"

#include "tests/vidloom/JobRunner.h"
#include "tests/vidloom/MediaSamples.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray pngCover()
{
    QImage image(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 7, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

VEAudioTagInfo allTags()
{
    VEAudioTagInfo t;
    t.title = "Tïtle 標題";
    t.artist = "Artist";
    t.albumArtist = "Album Artist";
    t.composer = "Composer";
    t.album = "Album";
    t.genre = "Genre";
    t.track = "3/9";
    t.year = "2024";
    t.date = "2024-05-06";
    t.grouping = "Grouping";
    t.comment = "Comment";
    t.disc = "1/2";
    t.copyright = "Copyright";
    return t;
}

// ffprobe's format tags with lower-case keys.
QMap<QString, QString> formatTags(const QJsonObject &probed)
{
    QMap<QString, QString> out;
    const QJsonObject tags = probed.value("format").toObject().value("tags").toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        out.insert(it.key().toLower(), it.value().toString());
    return out;
}

// The bytes of the first attached picture, as ffmpeg extracts them.
QByteArray attachedPicture(const QString &file, const QString &into)
{
    QFile::remove(into);
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-y", "-i", file, "-map", "0:v:0", "-c", "copy", "-f", "image2", into});
    p.waitForFinished(60000);
    QFile f(into);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class EditJobTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source; // 2 s stereo sine
    QByteArray m_cover;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Opens a job on the source with the given routines already applied, runs it to the end.
    template <class Apply>
    int convert(const QString &output, Apply apply)
    {
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, -1);
        vl_handle job = vlJobCreate(-1);
        apply(job);
        int state = VL_JOB_FAILED;
        if (vlJobOpenFile(job, m_source.toUtf8().constData(), output.toUtf8().constData(), "", set) == 1
            && vlJobStart(job) == 1)
            state = jobs::waitForEnd(job);
        vlJobEnd(job);
        vlJobRelease(job);
        vlParamsRelease(set);
        return state;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        m_source = path("source.wav");
        QVERIFY(samples::make(m_source, {"-f", "lavfi", "-i", "sine=f=440:d=2:sample_rate=44100", "-ac", "2"}));
        m_cover = pngCover();
        QVERIFY(m_cover.size() > 64);
    }

    void thirteenTagsAndCover_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("mp3") << "mp3";
        QTest::newRow("mka") << "mka";
    }

    void thirteenTagsAndCover()
    {
        QFETCH(QString, ext);
        VEAudioTagInfo tags = allTags();
        tags.cover = std::string(m_cover.constData(), size_t(m_cover.size()));
        tags.coverSize = m_cover.size();
        const QString out = path("tagged." + ext);
        QCOMPARE(convert(out, [&](vl_handle job) { writeTagsToJob(job, tags); }), int(VL_JOB_FINISHED));

        const QJsonObject probed = samples::probe(out);
        const QMap<QString, QString> found = formatTags(probed);
        for (int i = 0; i < 13; ++i) {
            const QString key = QString::fromLatin1(kJobTagKeys[i]);
            const QString expected = QString::fromStdString(jobTagValue(tags, i));
            // Containers spell a few keys their own way; the value is what must arrive.
            QString value = found.value(key);
            if (value.isEmpty() && key == "track")
                value = found.value("tracknumber");
            if (value.isEmpty() && key == "disc")
                value = found.value("discnumber");
            QVERIFY2(value == expected, qPrintable(QString("%1: \"%2\" in %3").arg(key, value, QStringList(found.keys()).join(','))));
        }
        QCOMPARE(attachedPicture(out, path("cover-out.png")), m_cover);
    }

    // No cover bytes: no picture. Bytes whose usable size is below 64 would be read by the engine as
    // the kind of a picture file named by the bytes: they must never pull that file in.
    void coverLeftOut_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("empty cover") << 0;
        QTest::newRow("path bytes, size 0") << 1;
        QTest::newRow("path bytes, size 1") << 2;
    }

    void coverLeftOut()
    {
        QFETCH(int, how);
        const QString picture = path("elsewhere.png");
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_cover);
        f.close();
        VEAudioTagInfo tags = allTags();
        if (how > 0) {
            tags.cover = picture.toStdString();
            tags.coverSize = how == 1 ? 0 : 1;
        }
        const QString out = path(QString("nocover%1.mp3").arg(how));
        QCOMPARE(convert(out, [&](vl_handle job) { writeTagsToJob(job, tags); }), int(VL_JOB_FINISHED));
        const QJsonObject probed = samples::probe(out);
        QCOMPARE(formatTags(probed).value("title"), QString::fromStdString(tags.title));
        QCOMPARE(probed.value("streams").toArray().size(), 1); // the sound only
    }

    // Volume and the second percentage (the speed) reach the job; the points go with them.
    void audioBlock()
    {
        VEAudioSettings audio;
        audio.volume = 50;
        audio.value2 = 200;
        const uint64_t a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8};
        audio.setPoints(a, b, 4);
        const QString out = path("levels.wav");
        QCOMPARE(convert(out, [&](vl_handle job) { applyAudioBlockToJob(job, audio); }), int(VL_JOB_FINISHED));
        QCOMPARE(audio.pointCount, 4); // the caller's record is untouched

        const double seconds = samples::probe(out).value("format").toObject().value("duration").toString().toDouble();
        QVERIFY2(qAbs(seconds - 1.0) < 0.1, qPrintable(QString::number(seconds)));
        auto peak = [](const QString &file) {
            QProcess p;
            p.start("ffmpeg", {"-v", "info", "-i", file, "-af", "volumedetect", "-f", "null", "-"});
            p.waitForFinished(60000);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            const int at = err.indexOf("max_volume:");
            return at < 0 ? 0.0 : err.mid(at + 11).section(' ', 1, 1).toDouble();
        };
        const double drop = peak(m_source) - peak(out);
        QVERIFY2(qAbs(drop - 6.02) < 0.5, qPrintable(QString::number(drop)));
    }
};

QTEST_GUILESS_MAIN(EditJobTest)
#include "tst_editjob.moc"
