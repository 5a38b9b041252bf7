// The media cache list: written, read and written again it gives the same text under any locale; entries merge by
// path and default members are left out.

#include "library/data/MediaCacheInfo.h"

#include <QLocale>
#include <QtTest>

namespace {

// A record with values that are easy to damage: numbers too large for a signed 32-bit integer,
// backslashes in the path, and markup in the tooltip that has to be escaped in XML.
MediaCacheInfo bigVideo()
{
    MediaCacheInfo v;
    v.mediaType = 260;
    v.resourcesPath = "C:\\Users\\me\\Videos\\holiday 2026.mp4";
    v.fileName = "holiday 2026.mp4";
    v.thumbnail = "/cache/t1.png";
    v.toolTipText = "<b>holiday</b>";
    v.fileExtName = "mp4";
    v.fileFormat = "mov,mp4,m4a,3gp,3g2,mj2";
    v.videoCodec = "h264";
    // Above 2147483647, so it fits only if the value stays unsigned all the way.
    v.videoBitRate = 4000000000u;
    v.videoFrameRate = 30000;
    v.audioCodec = "aac";
    v.audioBitRate = 192000;
    v.audioSampleRate = 48000;
    v.audioChannel = 2;
    v.exposureTime = 7;
    v.videoFrameRateScale = 1001;
    // 5 * 2^30 = 5368709120, which needs more than 32 bits.
    v.fileSize = quint64(5) << 30;
    v.duration = 3723456789;
    v.trimStartTime = 1500000;
    v.trimLength = 2000000000;
    v.createTime = "2026-12-14 10:00:00";
    v.addTime = "2026-12-14 11:00:00";
    v.width = 3840;
    v.height = 2160;
    v.aspectRatioY = 9;
    v.aspectRatioX = 16;
    v.onlyVideo = true;
    return v;
}

// A sparse record: the members not set here keep their defaults, which the tests below expect to
// be missing from the XML.
MediaCacheInfo audio(const QString &path)
{
    MediaCacheInfo a;
    a.mediaType = 257;
    a.resourcesPath = path;
    a.fileName = QFileInfo(path).fileName();
    a.audioCodec = "mp3";
    a.audioSampleRate = 44100;
    a.audioChannel = 2;
    a.duration = 0;
    return a;
}

// Builds a complete document, with the entries below the root and the sort style set on the root
// itself, so that two lists can be compared as text.
QString serialise(const QList<MediaCacheInfo> &items, int sort)
{
    QDomDocument doc;
    QDomElement library = doc.createElement("Library");
    doc.appendChild(library);
    writeMediaInfos(doc, library, items);
    setSortStyle(library, sort);
    return doc.toString(1);
}

} // namespace

class tst_MediaCache : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, even a failed one, so the German locale cannot leak into the
    // next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void roundTripIsIdenticalUnderAGermanLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QList<MediaCacheInfo> items{bigVideo(), audio("/music/a.mp3")};
        const QString first = serialise(items, 3);
        // No digit grouping or locale digits anywhere.
        QVERIFY2(first.contains("fileSize=\"5368709120\""), qPrintable(first));
        QVERIFY(first.contains("videoBitRate=\"4000000000\""));

        QDomDocument doc;
        QVERIFY(doc.setContent(first));
        const QDomElement library = doc.documentElement();
        QCOMPARE(sortStyle(library), 3);
        const QList<MediaCacheInfo> read = readMediaInfos(library);
        QCOMPARE(read.size(), 2);
        const MediaCacheInfo &v = read[0];
        const MediaCacheInfo expected = bigVideo();
        QCOMPARE(v.resourcesPath, QString("C:/Users/me/Videos/holiday 2026.mp4"));
        QCOMPARE(v.fileSize, expected.fileSize);
        QCOMPARE(v.duration, expected.duration);
        QCOMPARE(v.trimLength, expected.trimLength);
        QCOMPARE(v.videoBitRate, expected.videoBitRate);
        QCOMPARE(v.videoFrameRateScale, expected.videoFrameRateScale);
        QCOMPARE(v.aspectRatioX, 16u);
        QCOMPARE(v.aspectRatioY, 9u);
        QCOMPARE(v.createTime, expected.createTime);
        QVERIFY(v.onlyVideo);
        QCOMPARE(v.toolTipText, expected.toolTipText);

        // Written again: the same text (only the path's separators were normalised on reading).
        QList<MediaCacheInfo> again = read;
        // Reading turned the backslashes into slashes; without putting the original path back the
        // two texts would differ there.
        again[0].resourcesPath = expected.resourcesPath;
        QCOMPARE(serialise(again, sortStyle(library)), first);
    }

    void defaultsAreLeftOut()
    {
        QDomDocument doc;
        QDomElement parent = doc.createElement("p");
        doc.appendChild(parent);
        writeMediaInfos(doc, parent, {audio("/a.mp3")});
        // The nesting is MediaInfos, then one PathItem per path, then the element that carries the
        // members as attributes.
        const QDomElement info = parent.firstChildElement("MediaInfos").firstChildElement("PathItem").firstChildElement();
        QCOMPARE(info.tagName(), QString("MediaCacheInfo"));
        for (const char *absent : {"width", "height", "aspectRatioX", "aspectRatioY", "onlyVideo", "duration",
                                   "videoCodec", "fileSize", "toolTipText"})
            QVERIFY2(!info.hasAttribute(absent), absent);
        // The attribute is stored under this spelling, and readingOddInput feeds the reader the
        // same one. Writer and reader have to agree on it.
        QCOMPARE(info.attribute("meidaType"), QString("257"));
        // A left-out attribute reads back as the default, so nothing is lost by omitting it.
        QCOMPARE(readMediaInfos(parent).value(0).duration, qint64(0));
    }

    void entriesMergeByPath()
    {
        QDomDocument doc;
        QDomElement parent = doc.createElement("p");
        doc.appendChild(parent);
        // Same path as the first record, with the codec and channel count back at their defaults
        // and only the sample rate changed.
        MediaCacheInfo later = audio("/a.mp3");
        later.audioCodec.clear();
        later.audioChannel = 0;
        later.audioSampleRate = 22050;
        // Without a path there is no key to store it under, so this record is dropped.
        MediaCacheInfo empty;
        empty.fileName = "no path";
        writeMediaInfos(doc, parent, {audio("/a.mp3"), audio("/b.mp3"), later, empty});
        const QDomElement list = parent.firstChildElement("MediaInfos");
        QStringList paths;
        for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            paths << e.attribute("resourcesPath");
        // Four records become two entries, in the order in which their paths first appeared.
        QCOMPARE(paths, QStringList({"/a.mp3", "/b.mp3"}));
        // This reader takes the MediaInfos element itself, whereas readMediaInfos takes its
        // parent.
        const MediaCacheInfo merged = readMediaCacheEntries(list).value(0);
        // The later record's set members win; its default ones keep the earlier values.
        QCOMPARE(merged.audioSampleRate, 22050u);
        QCOMPARE(merged.audioCodec, QString("mp3"));
        QCOMPARE(merged.audioChannel, 2u);
    }

    // Malformed input never fails the read: a bad number becomes 0 and the entry is kept.
    void readingOddInput()
    {
        QDomDocument doc;
        QVERIFY(doc.setContent(QByteArray(
            "<p sortstyle=\"x\"><MediaInfos><PathItem resourcesPath=\"a\\b.wav\"/>"
            "<Anything resourcesPath=\"c.wav\"><MediaCacheInfo meidaType=\"abc\" width=\"-1\" fileSize=\"12x\""
            " duration=\"-5\" onlyVideo=\"2\"/></Anything></MediaInfos></p>")));
        const QDomElement p = doc.documentElement();
        // A sort style that is not a number and one that is missing both give 0.
        QCOMPARE(sortStyle(p), 0);
        QCOMPARE(sortStyle(doc.createElement("q")), 0);
        const QList<MediaCacheInfo> items = readMediaInfos(p);
        // The first item has a path but no inner element, and the second has an unfamiliar tag
        // name; both still count as entries.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].resourcesPath, QString("a/b.wav"));
        QCOMPARE(items[0].mediaType, 0);
        QCOMPARE(items[1].mediaType, 0);
        // "-1" is rejected for an unsigned member instead of wrapping round to 4294967295.
        QCOMPARE(items[1].width, 0u);
        // "12x" gives 0, not 12: the whole text has to be a number.
        QCOMPARE(items[1].fileSize, quint64(0));
        // The duration is signed, so a negative value is kept as it is.
        QCOMPARE(items[1].duration, qint64(-5));
        // The flag is not limited to "1"; "2" also reads as true.
        QVERIFY(items[1].onlyVideo);
        QVERIFY(readMediaInfos(doc.createElement("empty")).isEmpty());
    }
};

// The guiless main creates only a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(tst_MediaCache)

#include "tst_media_cache.moc"
