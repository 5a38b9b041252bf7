// Text styles of the installed library that sit on a background picture, as clips over a flat video: the preview
// and the exported file show the picture stretched around the text by the style's margins, and nothing of it
// beyond them.
#include "attributes/QMediaGeometryController.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QPresetMediaDelegate.h"
#include "engine/QTLConverterManager.h"
#include "export/EngineCodecs.h"
#include "export/ProfileDatabase.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "splitscreen/records/QGMTMTextSetting.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/library/LibraryTestEnv.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kW = 640, kH = 360;
constexpr qint64 kLength = 2 * TimelineFixture::kSecond;
constexpr qint64 kAt = TimelineFixture::kSecond; // the frame looked at: frame 25 of the file
const QColor kUnder(30, 110, 60);                 // the video below the text

bool mp4Encoder(QTLEncoderParams &e)
{
    ProfileDatabase db(CB_SOURCE_DIR "/resources/profile/profiles_win.plist");
    for (const std::string &cat : db.categories()) {
        const auto *formats = db.formatsOfCategory(cat);
        for (const FormatBaseInfo &f : formats ? *formats : std::vector<FormatBaseInfo>()) {
            const FormatDetails *d = f.ext == "mp4" ? db.formatDetails(cat, f.id, "", "", "", "") : nullptr;
            if (!d || d->audioOnly)
                continue;
            e.videoEncoder = engineCodecId(d->videoEncoder);
            e.audioEncoder = engineCodecId(d->audioEncoder);
            e.videoBitRate = 8000000; // high enough that the picture's edges survive
            e.audioBitRate = std::atoi(d->audioBitRate.c_str()) * 1000;
            e.sampleRate = std::atoi(d->sampleRate.c_str());
            e.channels = std::atoi(d->channels.c_str());
            return e.videoEncoder != 0;
        }
    }
    return false;
}

QImage decodedFrame(const QString &file, int index)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-vf", QString("select=eq(n\\,%1)").arg(index), "-frames:v", "1",
                       "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    p.waitForFinished(60000);
    const QByteArray bytes = p.readAllStandardOutput();
    if (bytes.size() != kW * kH * 4)
        return QImage();
    QImage out(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        memcpy(out.scanLine(y), bytes.constData() + y * kW * 4, kW * 4);
    return out;
}

QImage imageOf(const QByteArray &bgra, int w, int h)
{
    if (bgra.size() != w * h * 4)
        return QImage();
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), bgra.constData() + y * w * 4, size_t(w) * 4);
    return out;
}

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// What the background should put on the frame: the picture stretched over its rectangle, over the video below.
struct ExpectedBackground
{
    QRect rect;       // frame pixels covered by the picture
    QRgb letters = 0; // the text's colour
    QImage stretched; // the picture at the rectangle's size, composed over the video colour

    // Next to a letter the text's own pixels and their edges cover the picture.
    bool nearLetters(const QImage &frame, int x, int y) const
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (frame.rect().contains(x + dx, y + dy) && distance(frame.pixel(x + dx, y + dy), letters) < 90)
                    return true;
        return false;
    }

    // Where the picture differs clearly from the video below, away from the letters and from the picture's edges
    // (where scaling and the encoder blur), the frame must show the picture; just outside the rectangle, the video.
    QString check(const QImage &frame) const
    {
        int shown = 0, looked = 0;
        const QRect inner = rect.adjusted(3, 3, -3, -3);
        for (int y = inner.top(); y <= inner.bottom(); y += 2)
            for (int x = inner.left(); x <= inner.right(); x += 2) {
                if (!frame.rect().contains(x, y))
                    continue;
                const QRgb want = stretched.pixel(x - rect.left(), y - rect.top());
                if (distance(want, kUnder.rgb()) < 60 || nearLetters(frame, x, y))
                    continue;
                ++looked;
                shown += distance(frame.pixel(x, y), want) <= 40;
            }
        if (looked < 20)
            return QString("only %1 picture pixels to look at").arg(looked);
        // A picture misplaced by a few pixels already fails most of its edges and colour bands.
        if (shown < looked * 8 / 10)
            return QString("%1 of %2 picture pixels shown").arg(shown).arg(looked);
        int beyond = 0, outside = 0;
        const QRect around = rect.adjusted(-5, -5, 5, 5);
        const auto look = [&](int x, int y) {
            if (!frame.rect().contains(x, y))
                return;
            ++outside;
            beyond += distance(frame.pixel(x, y), kUnder.rgb()) > 40;
        };
        for (int x = around.left(); x <= around.right(); x += 3) {
            look(x, around.top());
            look(x, around.bottom());
        }
        for (int y = around.top(); y <= around.bottom(); y += 3) {
            look(around.left(), y);
            look(around.right(), y);
        }
        if (beyond > outside / 20)
            return QString("%1 of %2 pixels beyond the picture are not the video").arg(beyond).arg(outside);
        return QString();
    }
};

} // namespace

class TestTextBackgroundClips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backgroundInPreviewAndFile_data();
    void backgroundInPreviewAndFile();

private:
    QTemporaryDir m_dir;
    QString m_under;
    QGMTMTemplateManager m_library;
    QMap<QString, QGMTMBaseResources *> m_styles; // title -> text style with a background picture
};

void TestTextBackgroundClips::initTestCase()
{
    librarytest::usePrivateHome();
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_under = m_dir.filePath("under.mkv");
    QVERIFY(samples::make(m_under, {"-f", "lavfi", "-i", QString("color=c=0x%1:s=%2x%3:d=3:r=25")
                                                             .arg(kUnder.rgb() & 0xFFFFFF, 6, 16, QChar('0'))
                                                             .arg(kW)
                                                             .arg(kH),
                                    "-c:v", "mjpeg", "-q:v", "2"}));
    // Reading the library registers every style's background by its name, as in the program.
    const QString install = QStringLiteral(CB_INSTALL_DIR);
    m_library.setInstallFolder(install);
    m_library.setGeneralName("general");
    m_library.readDataNode(install + "/library/template_module_config.xml");
    m_library.readRelativeData();
    for (QGMTMIManager *manager : m_library.managers())
        for (QGMTMDataNode *node : manager->nodes()) {
            auto *d = dynamic_cast<QGMTMBaseResources *>(node->resourceInfo());
            std::unique_ptr<QGMTMIObjectData> r(d ? d->createData() : nullptr);
            QGMTMTextSetting text;
            if (r && r->resourceType() == 8193 && r->readTextSetting(text, 0)
                && (text.backgroundType == 1 || text.backgroundType == 2))
                m_styles.insert(d->title(), d);
            // Text combinations bring their parts' backgrounds along; the library ships none so far.
            QVERIFY2(!r || r->resourceType() != 4096, "a shipped text combination: give it a row of its own");
        }
    // The thumbnails of these show a background.
    for (const char *name : {"Banner", "Speech", "Box"})
        QVERIFY2(m_styles.contains(name), name);
}

void TestTextBackgroundClips::backgroundInPreviewAndFile_data()
{
    QTest::addColumn<QString>("style");
    for (const QString &title : m_styles.keys())
        QTest::newRow(qPrintable(title)) << title;
}

void TestTextBackgroundClips::backgroundInPreviewAndFile()
{
    QFETCH(QString, style);
    std::unique_ptr<QGMTMIObjectData> resource(m_styles.value(style)->createData());
    QGMTMTextSetting text;
    QVERIFY(resource->readTextSetting(text, 0));

    TimelineFixture t(kW, kH);
    // As the work area does: positions convert on the project's canvas.
    QMediaGeometryController::instance()->setPlayManager(t.manager.get());
    t.delegate->setGeometryConverter(QMediaGeometryController::instance());
    auto unset = qScopeGuard([] { QMediaGeometryController::instance()->setPlayManager(nullptr); });
    t.addVideo(t.addTrack(), m_under, 0, kLength, 0, 3 * TimelineFixture::kSecond);
    QMediaFormatInfo format = t.manager->mediaFormatInfo();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(resource.get(), &format, &info, &block));
    QMediaBlockChunk *clip = TimelineFixture::makeClip(info, block.mediaType, 0, kLength, 0, kLength);
    clip->setHasVideo(true);
    t.tracks->addBlockChunk(t.addTrack(), clip);
    t.tracks->setPlayDuration(kLength);
    int w = 0, h = 0;
    const QByteArray shown = t.picture(kAt, w, h);
    const QImage preview = imageOf(shown, w, h);
    QVERIFY2(!preview.isNull(), qPrintable(QString("%1 bytes, %2 x %3").arg(shown.size()).arg(w).arg(h)));

    // Where the background belongs: the text box grown on each side by its margin, whose unit is the style's
    // text height scaled to the frame's shape, times the text's scale.
    QBaseMediaSettings *settings = t.delegate->mediaSettings(clip);
    QVERIFY(settings);
    QTextSettingData T;
    QVERIFY(settings->textSetting(T, false));
    QVERIFY(T.box_width > 0 && T.box_height > 0);
    const double k = text.textHeight * 1200 * kW / kH / 1600;
    const double sx = T.scale_x / 100, sy = T.scale_y / 100;
    const double x = T.xpos + 0.5 - T.box_width / 2, y = T.ypos + 0.5 - T.box_height / 2;
    const double left = x - k * text.textMargin[0] * sx, top = y - k * text.textMargin[2] * sy;
    const double width = T.box_width + k * (text.textMargin[0] + text.textMargin[1]) * sx;
    const double height = T.box_height + k * (text.textMargin[2] + text.textMargin[3]) * sy;
    ExpectedBackground expected;
    expected.rect = QRect(int(left * kW), int(top * kH), int(width * kW), int(height * kH));
    expected.letters = text.textColor;
    QImage picture(text.backgroundPicture);
    QVERIFY2(!picture.isNull(), qPrintable(text.backgroundPicture));
    expected.stretched = QImage(expected.rect.size(), QImage::Format_ARGB32);
    expected.stretched.fill(kUnder);
    {
        QPainter p(&expected.stretched);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), expected.rect.size()), picture);
    }

    const QString inPreview = expected.check(preview);
    if (!inPreview.isEmpty())
        preview.save(QDir::temp().filePath(style + "_preview.png"));
    QVERIFY2(inPreview.isEmpty(), qPrintable("preview: " + inPreview));

    QTLEncoderParams e;
    QVERIFY(mp4Encoder(e));
    QTLConverterInfo job;
    job.outputPath = m_dir.filePath(style + ".mp4");
    job.encoder = e;
    job.trackMediaDelegate = t.delegate;
    job.trackManager = t.tracks;
    job.presetDelegate = t.manager->presetMediaDelegate();
    job.format = format;
    job.encoder.width = kW;
    job.encoder.height = kH;
    QTLConverterManager converter;
    int end = 0;
    connect(&converter, &QTLConverterManager::emitConvertState, this, [&end](int s) {
        if (s == QTLConverterManager::Done || s == QTLConverterManager::Failed || s == QTLConverterManager::Cancelled)
            end = s;
    });
    QVERIFY(converter.startConvert(job));
    QVERIFY(QTest::qWaitFor([&] { return end != 0; }, 120000));
    QCOMPARE(end, int(QTLConverterManager::Done));
    QTRY_VERIFY(converter.isFinished());
    const QImage exported = decodedFrame(job.outputPath, int(kAt / 40000));
    QVERIFY(!exported.isNull());
    const QString inFile = expected.check(exported);
    if (!inFile.isEmpty())
        exported.save(QDir::temp().filePath(style + "_export.png"));
    QVERIFY2(inFile.isEmpty(), qPrintable("file: " + inFile));
}

QTEST_MAIN(TestTextBackgroundClips)
#include "tst_text_background_clips.moc"
