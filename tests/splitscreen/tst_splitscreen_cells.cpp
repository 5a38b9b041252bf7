// The split-screen records: the placement rule that fits media into a cell, the copy and reset rules of the
// settings, cells and layers (engine references taken and given back exactly once), the library's media
// description records and the rubber-band geometry of the library views.

#include "effects/ITextEffect.h"
#include "splitscreen/QGMSSWatermarkInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "splitscreen/ViewDragState.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A text effect that counts its live copies.
class CountingEffect : public ITextEffect
{
public:
    // Goes up in the constructor and down in the destructor, so it also counts copies made by
    // clone(). It must be back at 0 when a copyRules row ends, because the next row starts
    // counting from there.
    static int live;
    CountingEffect() { ++live; }
    // Goes through the constructor, so a cloned effect raises the count like one made by the test
    // itself.
    ITextEffect *clone() const override { return new CountingEffect; }
    // Deletes the object itself, so instances have to come from new, and nobody may touch the
    // pointer after this call.
    void release() override { delete this; }
    void setCanvasSize(int, int) override {}
    void setScales(double, double) override {}
    void setTextBox(double, double, double, double) override {}
    void render(TextEffectBuffer &) override {}
    void outputRect(double &, double &, double &, double &) const override {}

protected:
    // Protected, so a stack instance or a delete from outside does not compile and owners have to
    // go through release().
    ~CountingEffect() override { --live; }
};
// The non-const static member is only declared in the class, so it needs this one definition to
// link.
int CountingEffect::live = 0;

// The duration is fixed at 4000000, the value soundOfNewMedia expects back in the audio setting. A
// dw and dh of 0 mean that no display size is given, and the rows using that are placed by w and
// h.
QGMSSResourceInfo media(const QString &path, int w, int h, bool audio = false, int dw = 0, int dh = 0)
{
    QGMSSResourceInfo info;
    info.m_resourcesPath = path;
    info.m_width = w;
    info.m_height = h;
    info.m_hasAudio = audio;
    info.m_duration = 4000000;
    info.m_displayWidth = dw;
    info.m_displayHeight = dh;
    return info;
}

// The caller owns the returned cell; the tests here wrap it in a unique_ptr at once.
QGMSSSplitScreenInfo *cell(const QRectF &rect, const QSize &resolution, const QString &placeholder = QString(),
                           int pw = 0, int ph = 0)
{
    auto *c = new QGMSSSplitScreenInfo;
    c->setMackFile("/masks/cell.png");
    c->setPlaceholderImage(placeholder);
    c->setImageSize(pw, ph);
    c->setImageRect(rect);
    c->setResolution(resolution);
    // Comes last, with placeholder, rectangle and resolution already in place: the rows of
    // placement() without media read the image setting that this call leaves, with no
    // changeMedia() in between.
    c->clearMedia();
    return c;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the record in a QVariant. It has to stand outside any
// namespace and before the first use of the type in a data function.
Q_DECLARE_METATYPE(QGMSSResourceInfo)

class TestCellModel : public QObject
{
    Q_OBJECT

    int m_handles = 0;

private slots:
    // Takes the number of live engine handles before any test runs; cleanupTestCase compares
    // against it.
    void initTestCase() { m_handles = vlEngineLiveHandles(0); }

    // Expected positions and sizes are fractions of the whole frame, not of the cell, so a value
    // below 0 or above 1 means the picture reaches beyond the frame. The larger of the two scales,
    // cell width over media width and cell height over media height, is the one that covers the
    // cell.
    void placement_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSize>("resolution");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QSize>("placeholderSize");
        QTest::addColumn<QGMSSResourceInfo>("info");
        QTest::addColumn<QRectF>("expected"); // pos_x, pos_y, width, height
        QTest::addColumn<QString>("image");
        QTest::addColumn<QSize>("fileSize");

        const QGMSSResourceInfo none;
        // The mask ignores the cell's own rectangle: it is laid over the whole frame, and its file
        // size is reported as the resolution.
        QTest::newRow("no media, no placeholder: the mask at full size")
            << QRectF(0.5, 0, 0.5, 1) << QSize(1280, 720) << QString() << QSize() << none << QRectF(0, 0, 1, 1)
            << "/masks/cell.png" << QSize(1280, 720);
        // The cell is 640 x 720 pixels, so the scales are 640/1920 = 1/3 and 720/1080 = 2/3. With
        // 2/3 the media becomes 1280 x 720, the full frame, and centring it on the cell's middle
        // at 0.25 gives x = 0.25 - 0.5 = -0.25.
        QTest::newRow("wide media in a tall cell: centred, cut left and right")
            << QRectF(0, 0, 0.5, 1) << QSize(1280, 720) << QString() << QSize() << media("/m/a.mp4", 1920, 1080)
            << QRectF(-0.25, 0, 1, 1) << "/m/a.mp4" << QSize(1920, 1080);
        // The cell is 1000 x 500 pixels, so the scales are 2 and 0.5. With 2 the media becomes
        // 1000 x 2000, twice the frame height, and y = 0.75 - 1 = -0.25.
        QTest::newRow("tall media in a wide cell: centred, cut top and bottom")
            << QRectF(0, 0.5, 1, 0.5) << QSize(1000, 1000) << QString() << QSize() << media("/m/t.png", 500, 1000)
            << QRectF(0, -0.25, 1, 2) << "/m/t.png" << QSize(500, 1000);
        QTest::newRow("media of the cell's own aspect covers it exactly")
            << QRectF(0.5, 0.5, 0.5, 0.5) << QSize(1280, 720) << QString() << QSize() << media("/m/b.mp4", 640, 360)
            << QRectF(0.5, 0.5, 0.5, 0.5) << "/m/b.mp4" << QSize(640, 360);
        // The display size 640 x 720 is exactly the cell in pixels, so nothing is cut. The stored
        // 1920 x 1080 would give x = -0.25 and width 1, as in the wide media row.
        QTest::newRow("display size wins in the media-change form")
            << QRectF(0, 0, 0.5, 1) << QSize(1280, 720) << QString() << QSize()
            << media("/m/d.mp4", 1920, 1080, false, 640, 720) << QRectF(0, 0, 0.5, 1) << "/m/d.mp4" << QSize(640, 720);
        // The same numbers as the wide media row: a placeholder goes through the same covering
        // rule as real media.
        QTest::newRow("placeholder without media")
            << QRectF(0, 0, 0.5, 1) << QSize(1280, 720) << "/p/holder.png" << QSize(1920, 1080) << none
            << QRectF(-0.25, 0, 1, 1) << "/p/holder.png" << QSize(1920, 1080);
        // A side of 0 gives no usable scale, so the cell's rectangle comes back unchanged, while
        // the file size is still passed on as it was given.
        QTest::newRow("zero media side never divides")
            << QRectF(0.1, 0.2, 0.3, 0.4) << QSize(1280, 720) << QString() << QSize() << media("/m/z.mp4", 0, 1080)
            << QRectF(0.1, 0.2, 0.3, 0.4) << "/m/z.mp4" << QSize(0, 1080);
        QTest::newRow("zero side of the cell")
            << QRectF(0.1, 0.2, 0, 0.4) << QSize(1280, 720) << QString() << QSize() << media("/m/z.mp4", 640, 360)
            << QRectF(0.1, 0.2, 0, 0.4) << "/m/z.mp4" << QSize(640, 360);
        // At 0 x 0 the cell has no size in pixels and therefore no aspect to fit to; again its
        // rectangle is the result.
        QTest::newRow("zero resolution")
            << QRectF(0, 0, 0.5, 1) << QSize(0, 0) << QString() << QSize() << media("/m/z.mp4", 640, 360)
            << QRectF(0, 0, 0.5, 1) << "/m/z.mp4" << QSize(640, 360);
    }

    // The placement rule covers the cell's rectangle, keeping the aspect and centring the media.
    void placement()
    {
        QFETCH(QRectF, rect);
        QFETCH(QSize, resolution);
        QFETCH(QString, placeholder);
        QFETCH(QSize, placeholderSize);
        QFETCH(QGMSSResourceInfo, info);
        QFETCH(QRectF, expected);
        QFETCH(QString, image);
        QFETCH(QSize, fileSize);

        // Rows without a placeholder pass -1 x -1 here, since a default QSize is invalid rather
        // than zero. The mask row shows that this size does not reach the result when the
        // placeholder path is empty.
        std::unique_ptr<QGMSSSplitScreenInfo> c(
            cell(rect, resolution, placeholder, placeholderSize.width(), placeholderSize.height()));
        // An empty path marks the rows without media. They check the state left by clearMedia() in
        // cell(), so changeMedia() must not run for them.
        if (!info.m_resourcesPath.isEmpty())
            c->changeMedia(info);
        const QGMSSImageSetting s = c->imageSetting();
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero:
        // rows expecting 0 need exactly 0, not a tiny rounding rest.
        QCOMPARE(s.pos_x, expected.x());
        QCOMPARE(s.pos_y, expected.y());
        QCOMPARE(s.width, expected.width());
        QCOMPARE(s.height, expected.height());
        QCOMPARE(s.image, image);
        QCOMPARE(s.mask_image, QString("/masks/cell.png"));
        QCOMPARE(QSize(s.filewidth, s.fileheight), fileSize);
        // Dividing by a zero side would leave NaN or infinity here, which is what the zero rows
        // provoke.
        QVERIFY(std::isfinite(s.pos_x) && std::isfinite(s.pos_y));
    }

    // The resolution-change form reads the stored size only; a fitted setting leaves the cell alone.
    void resolutionChangeUsesTheStoredSize()
    {
        std::unique_ptr<QGMSSSplitScreenInfo> c(cell(QRectF(0, 0, 0.5, 1), QSize(1280, 720)));
        // The stored size and the display size differ on purpose, so that the width tells which
        // one was used: 0.5 for the display size, 1 for the stored size.
        c->changeMedia(media("/m/d.mp4", 1920, 1080, false, 640, 720));
        QCOMPARE(c->imageSetting().width, 0.5); // display size: exact fit
        QGMSSImageSetting edited = c->imageSetting();
        edited.angle = 90;
        // imageSetting() is read into a local record, edited and stored back whole; changing the
        // local record alone would not reach the cell.
        c->setImageSetting(edited);
        // Returns a setting computed from 1920 x 1080 and starting from default picture values,
        // hence the angle of 0 although the cell holds 90. The two checks on the cell afterwards
        // show that the call stored nothing.
        const QGMSSImageSetting fitted = c->fittedImageSetting();
        QCOMPARE(fitted.pos_x, -0.25);
        QCOMPARE(fitted.angle, 0);
        QCOMPARE(c->imageSetting().width, 0.5);
        QCOMPARE(c->imageSetting().angle, 90);

        // Unlike fittedImageSetting(), this call writes its result into the cell, into the second
        // image setting as well as the first.
        c->setResolutionAndFit(720, 720);
        QCOMPARE(c->resolution(), QSize(720, 720));
        // 1920 x 1080 over a 360 x 720 cell: full height, 16/9 of the frame wide, centred on the cell.
        QCOMPARE(c->imageSetting().height, 1.0);
        // The scale is 720/1080 = 2/3, so the media is 1280 pixels wide on a frame of 720, which
        // is 16/9. Half of that, 8/9, is taken from the cell's middle at 0.25, giving x of about
        // -0.639.
        QVERIFY(qFuzzyCompare(c->imageSetting().width, 16.0 / 9.0));
        QVERIFY(qFuzzyCompare(c->imageSetting().pos_x, 0.25 - 8.0 / 9.0));
        QVERIFY(qFuzzyCompare(c->secondImageSetting().width, 16.0 / 9.0));
        QCOMPARE(c->imageSetting().angle, 90); // a refit keeps the other picture values
    }

    void soundOfNewMedia_data()
    {
        QTest::addColumn<bool>("hasAudio");
        QTest::newRow("with sound") << true;
        QTest::newRow("silent") << false;
    }

    void soundOfNewMedia()
    {
        QFETCH(bool, hasAudio);
        std::unique_ptr<QGMSSSplitScreenInfo> c(cell(QRectF(0, 0, 1, 1), QSize(640, 360)));
        QGMSSAudioSetting old;
        // Differs from the default of 100, so the check below can tell that new media starts with
        // a fresh audio setting instead of inheriting the old volume.
        old.volume = 30;
        c->setAudioSetting(old);
        c->changeMedia(media("/m/s.mp4", 640, 360, hasAudio));
        const QGMSSAudioSetting s = c->audioSetting();
        // The sound flag decides, not the duration: the silent media also has a duration of
        // 4000000, yet its audio setting stays without path and length.
        QCOMPARE(s.path, hasAudio ? QString("/m/s.mp4") : QString());
        QCOMPARE(s.duration, hasAudio ? qint64(4000000) : qint64(0));
        QCOMPARE(s.volume, 100);
        // One changeMedia() fills the current, the second and the default audio setting alike.
        QCOMPARE(c->secondAudioSetting().path, s.path);
        QCOMPARE(c->defaultAudioSetting().path, s.path);

        // Clearing keeps the tone of the picture but forgets sound and media.
        QGMSSImageSetting tone = c->imageSetting();
        tone.saturation = 150;
        c->setImageSetting(tone);
        c->clearMedia();
        QCOMPARE(c->resourceInfo().m_resourcesPath, QString());
        QCOMPARE(c->audioSetting().path, QString());
        QCOMPARE(c->imageSetting().image, QString("/masks/cell.png"));
        QCOMPARE(c->imageSetting().saturation, 100); // no placeholder: the mask form resets the picture
    }

    // The counterpart of the clearing step in soundOfNewMedia: with a placeholder to fall back on,
    // clearMedia() swaps the image and refits it but leaves tone and angle alone. The placeholder
    // has the cell's own 640 x 360, so the scale is 1 and the width 1.0.
    void clearingKeepsPlaceholderTone()
    {
        std::unique_ptr<QGMSSSplitScreenInfo> c(cell(QRectF(0, 0, 1, 1), QSize(640, 360), "/p/h.png", 640, 360));
        c->changeMedia(media("/m/s.mp4", 320, 360));
        QGMSSImageSetting tone = c->imageSetting();
        tone.saturation = 150;
        tone.angle = 90;
        c->setImageSetting(tone);
        c->clearMedia();
        QCOMPARE(c->imageSetting().image, QString("/p/h.png"));
        QCOMPARE(c->imageSetting().saturation, 150);
        QCOMPARE(c->imageSetting().angle, 90);
        QCOMPARE(c->imageSetting().width, 1.0);
    }

    void copyRules_data()
    {
        // The text selects a branch of the if chain in copyRules(). A new row needs its own branch
        // there, otherwise only the closing counts are checked for it.
        QTest::addColumn<QString>("rule");
        QTest::newRow("picture: independent image data and a shared engine picture") << "picture";
        QTest::newRow("sound: shared engine track") << "sound";
        QTest::newRow("text: keeps its type and clones the effect") << "text";
        QTest::newRow("text from none: defaults") << "textNone";
        QTest::newRow("cell: everything but the engine ids, source unchanged") << "cell";
        QTest::newRow("layer of another kind: six records") << "layer";
        QTest::newRow("self-assignment") << "self";
    }

    // Copies reset, then take every field; engine objects are retained by the copy and released by its reset.
    void copyRules()
    {
        QFETCH(QString, rule);
        // Has to be read before the object below is created, so that the last check covers that
        // object too.
        const int before = vlEngineLiveHandles(0);
        // One reference-counted engine object serves as picture, track or layer id, depending on
        // the row. The test keeps its own reference until the end, so the object outlives every
        // reset in between.
        vl_handle object = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        if (rule == "picture") {
            QGMSSImageSetting a;
            a.image = "/a.png";
            a.angle = 270;
            a.setImageData(QByteArray("PNGDATA"));
            // The setter takes over the reference it is handed. The extra retain pays for that;
            // without it the record would give back the reference the test still holds.
            a.setEnginePicture(vlPlayerRetain(object));
            QGMSSImageSetting b;
            // A value that the copy must overwrite: the source was left at 100, so a 5 remaining
            // in b would mean that the field was skipped.
            b.saturation = 5;
            b = a;
            QCOMPARE(b.image, QString("/a.png"));
            QCOMPARE(b.saturation, 100);
            QCOMPARE(b.angle, 270);
            QCOMPARE(b.imageData, QByteArray("PNGDATA"));
            // Plain QByteArray assignment would share one buffer and give equal pointers.
            // Different pointers prove that the record makes a copy of the bytes.
            QVERIFY(b.imageData.constData() != a.imageData.constData());
            QCOMPARE(b.enginePicture(), object);
            // Resetting the source must not reach into the copy, which has its own bytes and its
            // own engine reference.
            a.reset();
            QCOMPARE(a.enginePicture(), nullptr);
            QVERIFY(a.imageData.isEmpty());
            QCOMPARE(b.imageData, QByteArray("PNGDATA"));
        } else if (rule == "sound") {
            QGMSSAudioSetting a;
            a.path = "/s.wav";
            a.weight = 80;
            a.setEngineTrack(vlPlayerRetain(object));
            QGMSSAudioSetting b(a);
            QCOMPARE(b.path, QString("/s.wav"));
            QCOMPARE(b.weight, 80);
            QCOMPARE(b.engineTrack(), object);
            b = a; // the same object again: still one reference per record
        } else if (rule == "text" || rule == "textNone") {
            QGMSSTextSetting a;
            a.type = 0;
            a.text = "Hello";
            a.fontFamily = "DejaVu Sans";
            a.effectValues.insert("speed", 2.0);
            a.measuredWidth = 0.3;
            // The record owns the effect from here on and releases it; the test does not release
            // it itself.
            a.setTextEffect(new CountingEffect);
            QGMSSTextSetting b;
            b.setTextEffect(new CountingEffect);
            QCOMPARE(CountingEffect::live, 2);
            if (rule == "text") {
                // The old effect of b is released and the one of a is cloned, so the count goes 2
                // - 1 + 1 and stays at 2. A shared pointer would leave 1, a forgotten release 3.
                b = a;
                QCOMPARE(b.type, 0);
                QCOMPARE(b.text, QString("Hello"));
                QCOMPARE(b.fontFamily, QString("DejaVu Sans"));
                QCOMPARE(b.effectValues.value("speed"), 2.0);
                QCOMPARE(b.measuredWidth, 0.3);
                QVERIFY(b.textEffect() && b.textEffect() != a.textEffect());
                QCOMPARE(CountingEffect::live, 2);
            } else {
                // A null source means defaults: type 1 and the text "Editor". The effect object
                // already in b is not part of that reset.
                b.assign(nullptr);
                QCOMPARE(b.type, 1);
                QCOMPARE(b.text, QString("Editor"));
                QCOMPARE(b.effectKind, 34);
                QVERIFY(b.textEffect()); // init keeps the effect object
            }
        } else if (rule == "cell" || rule == "self") {
            std::unique_ptr<QGMSSSplitScreenInfo> a(cell(QRectF(0, 0, 0.5, 1), QSize(1280, 720)));
            a->setName("left");
            // Narrower than the image rectangle of 0.5, so a copy that mixed up the two rectangles
            // would show.
            a->setDragRect(QRectF(0, 0, 0.4, 1));
            a->changeMedia(media("/m/a.mp4", 1920, 1080, true));
            QGMSSAudioSetting second = a->secondAudioSetting();
            second.volume = 40;
            second.setEngineTrack(vlPlayerRetain(object));
            a->setSecondAudioSetting(second);
            a->setDragMask(true);
            // Passed without a retain, unlike the track above: the cell only notes the layer id
            // and does not give it back.
            a->setVideoLayerId(object);
            if (rule == "self") {
                // Copying resets the target before taking the fields over. With source and target
                // the same cell, that would wipe the name and the volume, so the call has to leave
                // the cell as it is.
                a->assignCell(*a);
                QCOMPARE(a->secondAudioSetting().volume, 40);
                QCOMPARE(a->name(), QString("left"));
            } else {
                QGMSSSplitScreenInfo b;
                b.assignCell(*a);
                QCOMPARE(b.name(), QString("left"));
                QCOMPARE(b.mackFile(), QString("/masks/cell.png"));
                QCOMPARE(b.dragRect(), QRectF(0, 0, 0.4, 1));
                QCOMPARE(b.resolution(), QSize(1280, 720));
                QCOMPARE(b.resourceInfo().m_resourcesPath, QString("/m/a.mp4"));
                QCOMPARE(b.imageSetting().pos_x, -0.25);
                QVERIFY(b.isDragMask());
                // The drag flag must show in the copy in two places: as the cell's own flag and in
                // the image setting, where this test does not set it directly.
                QVERIFY(b.imageSetting().bDragMainImage);
                QCOMPARE(b.secondAudioSetting().volume, 40);
                QCOMPARE(b.secondAudioSetting().engineTrack(), object);
                QCOMPARE(b.audioSetting().path, QString("/m/a.mp4"));
                // A layer id belongs to one cell. The copy starts without one, while the source
                // keeps its own, as the last check of this branch shows.
                QCOMPARE(b.videoLayerId(), nullptr);
                QCOMPARE(a->secondAudioSetting().volume, 40);
                QCOMPARE(a->videoLayerId(), object);
            }
        } else if (rule == "layer") {
            QGMSSTextWatermarkInfo text;
            QGMSSTextSetting t;
            t.text = "Title";
            text.setTextSetting(t);
            QGMSSImageSetting picture;
            picture.alpha = 10;
            picture.setEnginePicture(vlPlayerRetain(object));
            text.setSecondImageSetting(picture);
            QGMSSImageWatermarkInfo image;
            // Takes over the setting records although the two layers are of different classes; the
            // engine picture in the second image setting gets a reference of its own.
            image.assignLayer(text);
            QCOMPARE(image.type(), 0);
            QCOMPARE(image.textSetting().text, QString("Title"));
            QCOMPARE(image.secondImageSetting().alpha, 10);
            QCOMPARE(image.secondImageSetting().enginePicture(), object);
        }
        // The records of the branches above are out of scope by now, so this should be the last
        // reference. One retained too often would keep the object alive and fail the handle count
        // below.
        vlPlayerRelease(object);
        // Every record has given its references back, every effect copy is released.
        QCOMPARE(CountingEffect::live, 0);
        QCOMPARE(vlEngineLiveHandles(0), before);
    }

    void descriptionRecords_data()
    {
        QTest::addColumn<bool>("video");
        QTest::newRow("picture setting") << false;
        QTest::newRow("video setting") << true;
    }

    // A fresh video description reads as a still picture; reset after a fill gives everything back once.
    void descriptionRecords()
    {
        QFETCH(bool, video);
        const int before = vlEngineLiveHandles(0);
        QGMTMVideoSetting fresh;
        QCOMPARE(fresh.duration, qint64(0));
        QVERIFY(!fresh.mediaFlag);
        QCOMPARE(fresh.scale, 1.0);

        // Held through the base class for both rows, so the calls below see a video setting only
        // as a picture setting.
        std::unique_ptr<QGMTMPictureSetting> s(video ? new QGMTMVideoSetting : new QGMTMPictureSetting);
        s->path = "/m/a.mp4";
        s->imageData = QByteArray("bytes");
        s->width = 640;
        s->mediaFlag = true;
        // The reference from vlPlayerCreate goes straight to the record, so there is no retain
        // here and no release by the test later.
        s->setEngineHandle(vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION));
        if (video) {
            auto *v = static_cast<QGMTMVideoSetting *>(s.get());
            v->duration = 5000000;
            v->durationText = "00:00:05";
            v->onlyPicture = true;
        }
        QGMTMVideoSetting copy;
        // The cast picks the assignment of the base class, since *s is known only as a picture
        // setting. The engine handle is shared by retaining it.
        static_cast<QGMTMPictureSetting &>(copy) = *s;
        QCOMPARE(copy.engineHandle(), s->engineHandle());
        // Two records hold the handle, yet the count rises by one: it counts live objects, not
        // references.
        QCOMPARE(vlEngineLiveHandles(0), before + 1);
        // This is the record's reset(), called through the pointer; s.reset() would destroy the
        // record. It must also clear the video fields although the call goes through the base
        // class.
        s->reset();
        QCOMPARE(s->engineHandle(), nullptr);
        QVERIFY(s->imageData.isEmpty());
        QCOMPARE(s->path, QString());
        QCOMPARE(s->width, 0);
        QVERIFY(!s->mediaFlag);
        if (video) {
            auto *v = static_cast<QGMTMVideoSetting *>(s.get());
            QCOMPARE(v->duration, qint64(0));
            QVERIFY(v->durationText.isEmpty());
            QVERIFY(!v->onlyPicture);
        }
        s->reset(); // a second reset releases nothing more
        QCOMPARE(vlEngineLiveHandles(0), before + 1);
        // The copy held the last reference, so only now does the object go away.
        copy.reset();
        QCOMPARE(vlEngineLiveHandles(0), before);
    }

    void bandRect_data()
    {
        QTest::addColumn<QPoint>("p1");
        QTest::addColumn<QPoint>("p2");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("valid");
        // A line gets the plain difference as its length, 50 - 10 = 40, and a width of 0. For
        // QRect that makes it invalid, so no area is selected yet.
        QTest::newRow("vertical line") << QPoint(10, 10) << QPoint(10, 50) << QRect(10, 10, 0, 40) << false;
        QTest::newRow("vertical line upwards") << QPoint(10, 50) << QPoint(10, 10) << QRect(10, 10, 0, 40) << false;
        QTest::newRow("horizontal line") << QPoint(40, 7) << QPoint(5, 7) << QRect(5, 7, 35, 0) << false;
        QTest::newRow("one point") << QPoint(3, 4) << QPoint(3, 4) << QRect(3, 4, 0, 0) << false;
        // Built from two corner points, which QRect counts as inside: 10 to 50 is 41 pixels wide,
        // not 40.
        QTest::newRow("reversed corners") << QPoint(50, 60) << QPoint(10, 20)
                                          << QRect(QPoint(10, 20), QPoint(50, 60)) << true;
        QTest::newRow("crossed corners") << QPoint(50, 20) << QPoint(10, 60)
                                         << QRect(QPoint(10, 20), QPoint(50, 60)) << true;
    }

    void bandRect()
    {
        QFETCH(QPoint, p1);
        QFETCH(QPoint, p2);
        QFETCH(QRect, expected);
        QFETCH(bool, valid);
        // The leading :: is needed because the test method of the same name hides the free
        // function inside the class.
        const QRect r = ::bandRect(p1, p2);
        QCOMPARE(r, expected);
        QCOMPARE(r.isValid(), valid);
    }

    void clipBand_data()
    {
        QTest::addColumn<QRect>("band");
        QTest::addColumn<QRect>("viewport");
        QTest::addColumn<QRect>("expected");
        // Covers pixels 0 to 99. The band is clipped to this area grown by one pixel on each side,
        // -1 to 100, so an edge that was cut off lies just outside the view and an edge inside
        // stays where it is.
        const QRect view(QPoint(0, 0), QPoint(99, 99));
        QTest::newRow("left edge crossed") << QRect(QPoint(-20, 5), QPoint(30, 40)) << view
                                           << QRect(QPoint(-1, 5), QPoint(30, 40));
        QTest::newRow("every edge crossed") << QRect(QPoint(-5, -5), QPoint(150, 120)) << view
                                            << QRect(QPoint(-1, -1), QPoint(100, 100));
        QTest::newRow("inside") << QRect(QPoint(5, 5), QPoint(20, 20)) << view << QRect(QPoint(5, 5), QPoint(20, 20));
        // An invalid band or viewport gives exactly the default QRect, not merely some other empty
        // rectangle, since the comparison looks at the coordinates.
        QTest::newRow("band of zero width") << QRect(10, 10, 0, 40) << view << QRect();
        QTest::newRow("invalid viewport") << QRect(QPoint(5, 5), QPoint(20, 20)) << QRect() << QRect();
    }

    void clipBand()
    {
        QFETCH(QRect, band);
        QFETCH(QRect, viewport);
        QFETCH(QRect, expected);
        QCOMPARE(::clipBand(band, viewport), expected);
    }

    void overlap_data()
    {
        QTest::addColumn<QRect>("a");
        QTest::addColumn<QRect>("b");
        QTest::addColumn<bool>("overlap");
        const QRect a(QPoint(10, 10), QPoint(50, 50));
        // Edge pixels belong to the rectangle: a ends at 50, so a neighbour starting at 50
        // overlaps, while the one starting at 51 further down does not.
        QTest::newRow("touching edge") << a << QRect(QPoint(50, 20), QPoint(80, 30)) << true;
        QTest::newRow("touching corner") << a << QRect(QPoint(50, 50), QPoint(60, 60)) << true;
        QTest::newRow("inside") << a << QRect(QPoint(20, 20), QPoint(30, 30)) << true;
        QTest::newRow("around") << a << QRect(QPoint(0, 0), QPoint(90, 90)) << true;
        // Neither rectangle has a corner inside the other here, so a test that looks only at
        // corners would miss this overlap.
        QTest::newRow("cross, tall over wide") << a << QRect(QPoint(25, 0), QPoint(35, 90)) << true;
        QTest::newRow("cross, wide over tall") << QRect(QPoint(25, 0), QPoint(35, 90)) << a << true;
        QTest::newRow("apart") << a << QRect(QPoint(51, 10), QPoint(80, 50)) << false;
        QTest::newRow("apart below") << a << QRect(QPoint(10, 60), QPoint(50, 70)) << false;
    }

    void overlap()
    {
        QFETCH(QRect, a);
        QFETCH(QRect, b);
        QFETCH(bool, overlap);
        QCOMPARE(rectsOverlap(a, b), overlap);
        // The order of the arguments must not matter, so each row is checked both ways round.
        QCOMPARE(rectsOverlap(b, a), overlap);
        // The ends of the range count as inside and may be given in either order, the larger one
        // first too.
        QVERIFY(isBetween(5, 1, 1) && isBetween(1, 5, 5) && !isBetween(5, 1, 5.5));
    }

    // Covers the tests that do not count handles themselves, such as placement(): whatever they
    // took from the engine has to be given back by now.
    void cleanupTestCase() { QCOMPARE(vlEngineLiveHandles(0), m_handles); }
};

// Starts only a QCoreApplication, so the tests here run without a display and must not use widgets
// or pixmaps.
QTEST_GUILESS_MAIN(TestCellModel)
#include "tst_splitscreen_cells.moc"
