// Resource descriptors and instances: duration texts, instances made and cloned, filter layer choice, the setting
// records they fill, and engine sources opened on media made by ffmpeg.

#include "../LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"

#include <memory>

using namespace librarytest;

namespace {

// Number of TestCompanion objects alive now: the constructor adds one and the destructor takes one
// off. clones() checks that it is back at 0 once the last reference is released, which shows that
// the object was really destroyed.
int liveCompanions = 0;

// Reference-counted companion whose lifetime can be observed. The destructor is protected, so a
// test can neither put one on the stack nor delete it. It has to be made with new and given up
// through release().
class TestCompanion : public QGMTMBaseConfigExParser
{
public:
    TestCompanion() { ++liveCompanions; }

protected:
    ~TestCompanion() override { --liveCompanions; }
};

// Twelve significant digits in the shortest form, so 0.3 prints as "0.3" and 100.0 as "100". The
// default texts in clones_data() rely on this: "playRange=0/100" has to match character for
// character.
QString number(double v)
{
    return QString::number(v, 'g', 12);
}

// Every field of an instance as "name=value" lines, so that two instances compare field by field.
QStringList describe(const QGMTMIObjectData *object)
{
    // The object must be a QGMTMResourceData, as the cast result is used without a null test. The
    // casts further down are different: each one adds its lines only if the object is of that
    // type.
    const auto *data = dynamic_cast<const QGMTMResourceData *>(object);
    QStringList out;
    double start = 0, ratio = 0;
    data->playRange(start, ratio);
    // Descriptor and companion are printed as addresses, so two instances match only if they point
    // to the same object. A null pointer prints as 0, hence the "companion=0" used in
    // clones_data().
    out << "type=" + QString::number(data->resourceType()) << "name=" + data->name()
        << "thumbnail=" + data->thumbnail()
        << "descriptor=" + QString::number(quintptr(data->descriptor()))
        << "playRange=" + number(start) + "/" + number(ratio) << "custom=" + QString::number(data->isCustom())
        << "companion=" + QString::number(quintptr(data->companion()))
        << "duration=" + QString::number(data->duration())
        << "trim=" + QString::number(data->trimStartTime()) + "+" + QString::number(data->trimLength())
        << "rate=" + QString::number(data->videoFrameRate()) + "/" + QString::number(data->videoFrameRateScale());
    // Joins the crop fields into one line, so a crop is compared or replaced by withDefaults() as
    // a whole. A default crop reads "crop=0,1,0,0,4278190080", where the last number is 0xff000000
    // in decimal.
    auto crop = [](const QGMTMCropSetting &c) {
        return "crop=" + number(c.crop_left) + "," + number(c.crop_width) + "," + QString::number(c.degree) + "," +
               QString::number(c.crop_changed) + "," + QString::number(c.color);
    };
    // The bytes are written as hex because they need not be text: "\x89PNG" becomes
    // "bytes=89504e47".
    if (const auto *m = dynamic_cast<const QGMTMMediaData *>(data))
        out << "file=" + m->filePath() << "bytes=" + QString::fromLatin1(m->imageData().toHex());
    if (const auto *v = dynamic_cast<const QGMTMVisualMediaData *>(data))
        out << "size=" + QString::number(v->width()) + "x" + QString::number(v->height())
            << "scale=" + number(v->scale())
            << "aspect=" + QString::number(v->aspectRatioX()) + ":" + QString::number(v->aspectRatioY())
            << crop(v->cropSetting());
    if (const auto *v = dynamic_cast<const QGMTMVideoData *>(data))
        out << "onlyVideo=" + QString::number(v->onlyVideo());
    if (const auto *b = dynamic_cast<const QGMTMBackgroundData *>(data))
        out << "image=" + b->imagePath << "bytes=" + QString::fromLatin1(b->imageData.toHex())
            << "size=" + QString::number(b->width) + "x" + QString::number(b->height) << "scale=" + number(b->scale)
            << "kind=" + QString::number(b->kind) << "colour=" + QString::number(b->colour) << crop(b->crop);
    if (const auto *e = dynamic_cast<const QGMTMElementData *>(data))
        out << "image=" + e->imagePath << "bytes=" + QString::fromLatin1(e->imageData.toHex())
            << "size=" + QString::number(e->width) + "x" + QString::number(e->height) << "scale=" + number(e->scale)
            << "mix=" + QString::number(e->mixMode) << "elementDuration=" + QString::number(e->elementDuration)
            << crop(e->crop);
    // One line per layer, in list order, so a lost, added or reordered layer makes the comparison
    // fail.
    if (const auto *l = dynamic_cast<const QGMTMLayeredData *>(data))
        for (const QGMTMElementImage &layer : l->layers)
            out << "layer=" + layer.path + "," + QString::number(layer.width) + "x" + QString::number(layer.height) +
                       "," + QString::number(layer.brightness);
    if (const auto *s = dynamic_cast<const QGMTMSoundEffectData *>(data))
        out << "sound=" + s->soundPath << "soundDuration=" + QString::number(s->soundDuration);
    return out;
}

// Builds the expected description of a clone. Each default replaces the whole line that has the
// same key, so "scale=1" turns "scale=2.5" into "scale=1". A default whose key matches no line
// changes nothing, so it would not show up as a mistake in the table.
QStringList withDefaults(QStringList lines, const QStringList &defaults)
{
    for (const QString &d : defaults) {
        // The equals sign is put back on the key so that a longer name with the same beginning
        // does not match. The match is made at the start of the line, so "duration=" leaves
        // "elementDuration=" and "soundDuration=" alone.
        const QString key = d.section('=', 0, 0) + "=";
        for (QString &line : lines)
            if (line.startsWith(key))
                line = d;
    }
    return lines;
}

// A crop that differs from the default in all five fields. describe() prints it as
// "crop=0.25,0.5,90,1,4279312947", against "crop=0,1,0,0,4278190080" for an untouched one, so a
// field the clone forgets is visible.
QGMTMCropSetting changedCrop()
{
    QGMTMCropSetting c;
    c.crop_left = 0.25;
    c.crop_width = 0.5;
    c.degree = 90;
    c.crop_changed = true;
    c.color = 0xff112233u;
    return c;
}

// One instance of the kind with every field it has set away from its default.
QGMTMResourceData *filledInstance(const QString &kind, QGMTMIResources *descriptor,
                                  QGMTMBaseConfigExParser *companion)
{
    // The kind must be one of the eight names handled below, the same ones clones_data() uses.
    // With another name this stays null and the common setters at the end would dereference it.
    // The caller owns the returned object.
    QGMTMResourceData *data = nullptr;
    if (kind == "audio" || kind == "picture" || kind == "video") {
        QGMTMMediaData *media = kind == "audio"     ? static_cast<QGMTMMediaData *>(new QGMTMAudioData)
                                : kind == "picture" ? static_cast<QGMTMMediaData *>(new QGMTMPictureData)
                                                    : static_cast<QGMTMMediaData *>(new QGMTMVideoData);
        media->setFilePath("/m/file." + kind);
        media->setImageData("\x89PNG");
        // The cast gives null for a kind that is not visual media, so size, scale and crop are set
        // just where they exist.
        if (auto *v = dynamic_cast<QGMTMVisualMediaData *>(media)) {
            v->setSize(640, 360);
            v->setScale(2.5);
            v->setCropSetting(changedCrop());
        }
        // Aspect ratio and onlyVideo are filled in for video alone; a picture instance keeps its
        // default aspect ratio in the comparison.
        if (auto *v = dynamic_cast<QGMTMVideoData *>(media)) {
            v->setAspectRatio(16, 9);
            v->setOnlyVideo(true);
        }
        data = media;
    } else if (kind == "background") {
        auto *b = new QGMTMBackgroundData;
        b->imagePath = "/bg.png";
        b->imageData = "bytes";
        b->width = 1920;
        b->height = 1080;
        b->scale = 0.5;
        b->kind = QGMTMBackgroundData::PlainColour;
        b->colour = 0xff00ff00u;
        b->crop = changedCrop();
        data = b;
    } else if (kind == "element") {
        auto *e = new QGMTMElementData;
        e->imagePath = "/el.png";
        e->imageData = "bytes";
        e->width = 100;
        e->height = 50;
        e->scale = 0.3;
        e->mixMode = 3;
        // Differs from the 9000000 given to setDuration() below, so the two durations cannot be
        // mistaken for each other. The clone is expected to keep this one and to drop the general
        // one.
        e->elementDuration = 4000000;
        e->crop = changedCrop();
        data = e;
    } else if (kind == "filter" || kind == "frame") {
        QGMTMLayeredData *l = kind == "filter" ? static_cast<QGMTMLayeredData *>(new QGMTMFilterData)
                                               : static_cast<QGMTMLayeredData *>(new QGMTMRahmenData);
        QGMTMElementImage wide;
        wide.path = "/wide.png";
        wide.width = 1920;
        wide.height = 1080;
        wide.brightness = 120;
        // Copied from the wide layer, so the brightness of 120 carries over and just path and size
        // differ. Two layers let the comparison check the order of the list as well as its
        // content.
        QGMTMElementImage tall = wide;
        tall.path = "/tall.png";
        tall.width = 1080;
        tall.height = 1920;
        l->layers << wide << tall;
        data = l;
    } else if (kind == "sound") {
        auto *s = new QGMTMSoundEffectData;
        s->soundPath = "/s.wav";
        s->soundDuration = 1500000;
        data = s;
    }
    // Fields of the common base, set for every kind. The values differ from the defaults listed in
    // clones_data(), for example a play range of 10/50 against 0/100, so a field that the clone
    // does not take falls back visibly.
    data->setName("Name " + kind);
    data->setThumbnail("/thumb/" + kind + ".png");
    data->setDescriptor(descriptor);
    data->setPlayRange(10, 50);
    data->setCustom(true);
    // The instance takes its own reference here. clones() counts on it: one reference from new, a
    // second from this call.
    data->setCompanion(companion);
    data->setDuration(9000000);
    data->setTrimStartTime(1000000);
    data->setTrimLength(2000000);
    data->setVideoFrameRate(30000, 1001);
    return data;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase(). A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row. The
// slots share just the media files; each builds its own descriptors and instances.
class tst_LibraryResources : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_video, m_silentVideo, m_picture, m_tone;
    int m_handlesBefore = 0;

private slots:
    // Makes the media once for all tests. If ffmpeg cannot produce a file, the QVERIFY fails and
    // Qt Test does not run the test functions. The sizes, lengths and colours chosen here are what
    // later tests compare with, so change both together. The files go away with the temporary
    // directory.
    void initTestCase()
    {
        m_video = m_media.filePath("red.mp4");
        m_silentVideo = m_media.filePath("silent.mp4");
        m_picture = m_media.filePath("blue.png");
        m_tone = m_media.filePath("tone.wav");
        // Two seconds of plain red with a tone, so this one file serves both the picture and the
        // sound checks. The low quantiser keeps the decoded red near pure red, which
        // sourcesRender() needs for its colour tolerance.
        QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=2", "-f", "lavfi", "-i",
                                        "sine=f=440:d=2", "-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "-shortest"}));
        QVERIFY(samples::make(m_silentVideo,
                              {"-f", "lavfi", "-i", "color=c=green:s=96x64:r=25:d=1", "-c:v", "mpeg4", "-q:v", "2"}));
        QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "color=c=blue:s=64x48", "-frames:v", "1"}));
        QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=f=440:d=1"}));
    }

    // Times are in microseconds. Both texts cut off the fraction of a second, but the descriptor
    // text is empty for 0 and shows at least one second for anything longer, while the instance
    // text starts from "00:00:00" in both cases.
    void durationTexts_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("descriptor"); // the library's column: empty for none, at least a second
        QTest::addColumn<QString>("instance");   // the setting records' text
        QTest::newRow("none") << qint64(0) << "" << "00:00:00";
        QTest::newRow("500 us") << qint64(500) << "00:00:01" << "00:00:00";
        QTest::newRow("0.4 s sound") << qint64(400000) << "00:00:01" << "00:00:00";
        // One microsecond below 60 s: rounding to the nearest second would give "00:01:00", so
        // this row pins truncation.
        QTest::newRow("just under a minute") << qint64(59999999) << "00:00:59" << "00:00:59";
        QTest::newRow("just under an hour") << qint64(3599999999) << "00:59:59" << "00:59:59";
        QTest::newRow("one hour") << qint64(3600000000) << "01:00:00" << "01:00:00";
        // Hours run on past 24 instead of wrapping into days: 90000000000 / 3600000000 = 25. The
        // value also needs more than 32 bits, so a narrower type on the way would spoil the text.
        QTest::newRow("25 h video") << qint64(90000000000) << "25:00:00" << "25:00:00";
    }

    // QTEST compares its first argument with the column named in the second, so the names must
    // match those in durationTexts_data().
    void durationTexts()
    {
        QFETCH(qint64, us);
        QGMTMVideoInfo info;
        info.setDuration(quint64(us));
        QTEST(info.durationText(), "descriptor");
        QTEST(QGMTMResourceData::formatDuration(us), "instance");
    }

    // The second column holds lines in the format of describe(). A field that is not listed must
    // be equal in source and clone, so a change in what a clone copies has to be entered here too.
    // The descriptor is not listed for any kind: every clone must point to the same one.
    void clones_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("keptDefault"); // fields the clone does not take, with their defaults
        const QString noCompanion = "companion=0";
        QTest::newRow("audio") << "audio" << QStringList{};
        QTest::newRow("picture") << "picture" << QStringList{"scale=1"};
        QTest::newRow("video") << "video" << QStringList{"scale=1"};
        // The kind that takes over the least. As the companion is among the dropped fields,
        // clones() expects two references here instead of three.
        QTest::newRow("background")
            << "background"
            << QStringList{"playRange=0/100", "custom=0", noCompanion, "crop=0,1,0,0,4278190080", "duration=0",
                           "trim=0+0", "rate=0/0"};
        QTest::newRow("element") << "element" << QStringList{"duration=0", "trim=0+0", "rate=0/0"};
        QTest::newRow("filter") << "filter" << QStringList{"duration=0", "trim=0+0", "rate=0/0"};
        QTest::newRow("frame") << "frame" << QStringList{"duration=0", "trim=0+0", "rate=0/0"};
        QTest::newRow("sound effect") << "sound" << QStringList{"duration=0", "trim=0+0", "rate=0/0"};
    }

    // Clones a fully filled instance and compares field by field, then changes the clone and
    // checks the source again. The descriptor is declared outside the inner block, so it outlives
    // the instances that point to it.
    void clones()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, keptDefault);
        QGMTMSoundEffectInfo descriptor;
        auto *companion = new TestCompanion;
        {
            std::unique_ptr<QGMTMResourceData> source(filledInstance(kind, &descriptor, companion));
            // Taken before cloning, so it serves twice: as the basis for the expected clone and,
            // at the end, as proof that neither cloning nor changing the clone altered the source.
            const QStringList before = describe(source.get());
            std::unique_ptr<QGMTMIObjectData> copy(source->clone(0));
            QVERIFY(copy);
            QVERIFY(copy.get() != source.get());
            QCOMPARE(describe(copy.get()), withDefaults(before, keptDefault));
            const bool sharesCompanion = !keptDefault.contains("companion=0");
            // One reference belongs to the test and one to the source; a clone that shares the
            // companion adds the third. A clone that copied the pointer without taking a reference
            // would pass the field comparison but fail here.
            QCOMPARE(companion->referenceCount(), sharesCompanion ? 3 : 2);
            // Independent: changing the clone leaves the source as it was.
            auto *changed = static_cast<QGMTMResourceData *>(copy.get());
            changed->setName("other");
            changed->setPlayRange(1, 2);
            // A layer is changed in place, not the list replaced, so layers shared between the two
            // instances would show up in the source.
            if (auto *l = dynamic_cast<QGMTMLayeredData *>(changed))
                l->layers.first().path = "/changed.png";
            if (auto *v = dynamic_cast<QGMTMVisualMediaData *>(changed))
                v->setCropSetting(QGMTMCropSetting());
            QCOMPARE(describe(source.get()), before);
        }
        // Both instances are destroyed at the end of the block and must have given back their
        // references, which leaves the one from new. Releasing that one destroys the companion and
        // brings liveCompanions to 0.
        QCOMPARE(companion->referenceCount(), 1);
        companion->release();
        QCOMPARE(liveCompanions, 0);
        // The media base cannot be cloned.
        QGMTMMediaData base;
        QVERIFY(!base.clone(0));
    }

    // Follows values from a descriptor through createData() into the instance and on into the
    // setting records. Each descriptor is declared before its instances, because they keep a plain
    // pointer to it.
    void instancesFromDescriptors()
    {
        QGMTMVideoInfo video;
        video.setTitle("Clip");
        video.setThumbnailPath("/t.png");
        video.filePath = "/v.mp4";
        video.setDuration(5000000);
        video.setTrimStartTime(100);
        video.setTrimLength(200);
        video.width = 1280;
        video.height = 720;
        video.aspectRatioX = 16;
        video.aspectRatioY = 9;
        video.setVideoFrameRate(25, 1);
        // Every call must make a new object with the same content. Since describe() includes the
        // descriptor address, equal texts also mean that both point back to the same descriptor.
        std::unique_ptr<QGMTMIObjectData> a(video.createData());
        std::unique_ptr<QGMTMIObjectData> b(video.createData());
        QVERIFY(a.get() != b.get());
        QCOMPARE(describe(a.get()), describe(b.get()));
        QCOMPARE(a->descriptor(), static_cast<QGMTMIResources *>(&video));
        QVERIFY(describe(a.get()).contains("aspect=16:9"));
        QVERIFY(describe(a.get()).contains("trim=100+200"));
        QGMTMDisplayInfo shown;
        a->displayInfo(shown);
        QCOMPARE(shown.name, QString("Clip"));
        QCOMPARE(shown.thumbnailPath, QString("/t.png"));

        QGMTMPictureInfo picture;
        picture.filePath = "/p.png";
        picture.width = 64;
        // Trim values are set on the picture descriptor on purpose: the instance must not take
        // them, unlike the video above, so its text stays "trim=0+0".
        picture.setTrimStartTime(100);
        picture.setTrimLength(200);
        std::unique_ptr<QGMTMIObjectData> p(picture.createData());
        QVERIFY(describe(p.get()).contains("trim=0+0"));
        QVERIFY(describe(p.get()).contains("aspect=0:0"));
        QGMTMVideoSetting setting;
        QVERIFY(p->readVideoSetting(setting, QSize(1920, 1080), 0));
        QCOMPARE(setting.displayWidth, 0);
        QVERIFY(setting.onlyPicture);
        ResourceMediaInfo sound;
        // A picture has no sound, and the method says so through its return value. The same record
        // is filled by the sound effect further down.
        QVERIFY(!p->readAudioSetting(sound, 0));

        QGMTMSoundEffectInfo effect;
        effect.soundPath = "/fx.wav";
        effect.setDuration(700000);
        std::unique_ptr<QGMTMIObjectData> fx(effect.createData());
        QVERIFY(fx->readAudioSetting(sound, 0));
        QCOMPARE(sound.path, QString("/fx.wav"));
        QCOMPARE(sound.duration, qint64(700000));
        // 0.7 s is cut to "00:00:00" because the records use the instance text; the descriptor's
        // own text would show at least one second.
        QCOMPARE(sound.durationText, QString("00:00:00"));
    }

    // The layer whose proportions come nearest to those of the canvas wins; "chosen" is its index,
    // or -1 for none. On the square canvas (ratio 1), 1920 x 1080 is off by 0.78 and 1600 x 1200
    // by 0.33, so index 1 is expected.
    void layerChoice_data()
    {
        QTest::addColumn<QList<QSize>>("layers");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("chosen");
        QTest::newRow("landscape canvas") << QList<QSize>{{1920, 1080}, {1080, 1920}} << QSize(1280, 720) << 0;
        QTest::newRow("portrait canvas") << QList<QSize>{{1920, 1080}, {1080, 1920}} << QSize(720, 1280) << 1;
        QTest::newRow("square canvas") << QList<QSize>{{1920, 1080}, {1600, 1200}} << QSize(1000, 1000) << 1;
        // The canvas ratio is 1.78. The layers have ratios 2, 1 and 2, so they are off by 0.22,
        // 0.78 and 0.22; of the two equal ones the later, index 2, must win. A strict "less than"
        // in a forward search would return 0 instead.
        QTest::newRow("equal distance: the later") << QList<QSize>{{200, 100}, {100, 100}, {200, 100}}
                                                   << QSize(1920, 1080) << 2;
        // A width of 0 gives a degenerate ratio, yet a sole layer must still be picked.
        QTest::newRow("only layer has width 0") << QList<QSize>{{0, 1080}} << QSize(1280, 720) << 0;
        QTest::newRow("no layers") << QList<QSize>{} << QSize(1280, 720) << -1;
    }

    // Gives a filter and a frame the same layers and expects the same choice from both. The files
    // do not exist, so the choice has to come from the sizes stored in the layers.
    void layerChoice()
    {
        QFETCH(QList<QSize>, layers);
        QFETCH(QSize, canvas);
        QFETCH(int, chosen);
        QGMTMFilterData filter;
        QGMTMRahmenData frame;
        for (int i = 0; i < layers.size(); ++i) {
            QGMTMElementImage layer;
            layer.path = QString("/layer%1.png").arg(i);
            layer.width = layers.at(i).width();
            layer.height = layers.at(i).height();
            // A different brightness per layer shows that path, width and brightness in the record
            // all come from the same chosen layer.
            layer.brightness = 100 + i;
            filter.layers << layer;
            frame.layers << layer;
        }
        filter.setDuration(3000000);
        QGMTMVideoSetting setting;
        QVERIFY(filter.readVideoSetting(setting, canvas, 0));
        // Without layers the record is still filled and the call still succeeds; just the path
        // stays empty. The duration and scale checks below therefore hold for that row too.
        QCOMPARE(setting.path, chosen < 0 ? QString() : QString("/layer%1.png").arg(chosen));
        if (chosen >= 0) {
            QCOMPARE(setting.width, layers.at(chosen).width());
            QCOMPARE(setting.brightness, 100 + chosen);
        }
        QCOMPARE(setting.duration, qint64(3000000));
        QVERIFY(setting.onlyPicture);
        QCOMPARE(setting.horizontalScale, 1.0);
        // A frame overlay is laid out as 1600 x 1200 whatever its layers say.
        QGMTMVideoSetting frameSetting;
        QVERIFY(frame.readVideoSetting(frameSetting, canvas, 0));
        QCOMPARE(frameSetting.path, setting.path);
        QCOMPARE(QSize(frameSetting.width, frameSetting.height), QSize(1600, 1200));
        // With nothing to open, createSource() must return null and leave the engine's count of
        // live handles unchanged.
        if (chosen < 0) {
            const int before = vlEngineLiveHandles(0);
            QVERIFY(!filter.createSource(canvas));
            QCOMPARE(vlEngineLiveHandles(0), before);
        }
    }

    void childItems()
    {
        QGMTMElementData parent;
        // The list does not exist until a first child is added, so items() can return null and
        // callers have to test it.
        QVERIFY(!parent.items());
        QGMTMSoundEffectData first, second;
        first.soundPath = "/1.wav";
        second.soundPath = "/2.wav";
        // The parent stores a clone, not the pointer. It could not own these children, as they
        // live on this function's stack.
        parent.addItem(&first);
        parent.addItem(nullptr);
        const QGMTMMediaData uncloneable;
        parent.addItem(&uncloneable); // a media base cannot be cloned: nothing is added
        QCOMPARE(parent.items()->size(), 1);
        // An empty list and a null pointer both leave the present children alone. Removing them
        // takes clearItems().
        const QGMTMObjectDataList empty;
        parent.setItems(&empty);
        parent.setItems(nullptr);
        QCOMPARE(parent.items()->size(), 1);
        // Replaces rather than appends, so the size is 2 and not 3. The reversed order shows that
        // the list order is kept.
        QGMTMObjectDataList two{&second, &first};
        parent.setItems(&two);
        QCOMPARE(parent.items()->size(), 2);
        QCOMPARE(static_cast<QGMTMSoundEffectData *>(parent.items()->at(0))->soundPath, QString("/2.wav"));
        QVERIFY(parent.items()->at(0) != &second);
        // Replacing the children by themselves works from clones.
        parent.setItems(parent.items());
        QCOMPARE(parent.items()->size(), 2);
        // Leaves an empty list, not a null one, which is why the next line may dereference
        // items().
        parent.clearItems();
        QCOMPARE(parent.items()->size(), 0);
    }

    // Checks which records each kind fills: a video both, a video marked onlyVideo no sound, an
    // audio file no picture. The return value tells the caller whether the record applies.
    void mediaRecords()
    {
        QGMTMVideoInfo info;
        info.filePath = m_video;
        info.setTitle("red");
        info.setDuration(2000000);
        info.width = 160;
        info.height = 120;
        info.setVideoFrameRate(25, 1);
        std::unique_ptr<QGMTMIObjectData> video(info.createData());
        QGMTMVideoSetting picture;
        QVERIFY(video->readVideoSetting(picture, QSize(1280, 720), 0));
        QCOMPARE(picture.path, m_video);
        QCOMPARE(QSize(picture.width, picture.height), QSize(160, 120));
        QCOMPARE(picture.duration, qint64(2000000));
        QCOMPARE(picture.durationText, QString("00:00:02"));
        QCOMPARE(picture.frameRateNumerator, 25);
        QVERIFY(picture.mediaFlag);
        QVERIFY(!picture.onlyPicture);
        ResourceMediaInfo sound;
        QVERIFY(video->readAudioSetting(sound, 0));
        // The sound record points to the video file itself, and fromVideo marks that the sound
        // comes out of a video.
        QCOMPARE(sound.path, m_video);
        QVERIFY(sound.fromVideo);
        QCOMPARE(sound.durationText, QString("00:00:02"));

        // The descriptor is reused with another path and flag, so the instance made next differs
        // from the one above. Its refusal must also leave the sound record's path empty.
        info.filePath = m_silentVideo;
        info.onlyVideo = true;
        std::unique_ptr<QGMTMIObjectData> silent(info.createData());
        ResourceMediaInfo none;
        QVERIFY(!silent->readAudioSetting(none, 0));
        QVERIFY(none.path.isEmpty());

        QGMTMAudioInfo tone;
        tone.filePath = m_tone;
        tone.setDuration(1000000);
        tone.setTrimStartTime(250000);
        tone.setTrimLength(500000);
        std::unique_ptr<QGMTMIObjectData> audio(tone.createData());
        QGMTMVideoSetting nothing;
        QVERIFY(!audio->readVideoSetting(nothing, QSize(1280, 720), 0));
        // This record still holds the video's values from above, so the path check also shows that
        // they were overwritten. The trim values of an audio descriptor do reach the record.
        QVERIFY(audio->readAudioSetting(sound, 0));
        QCOMPARE(sound.path, m_tone);
        QCOMPARE(sound.trimStart, qint64(250000));
        QCOMPARE(sound.trimLength, qint64(500000));
    }

    // File names must be those made in initTestCase(). The colour decides which half of
    // sourcesRender() runs: a valid one checks a picture, an invalid one checks sound.
    void sourcesRender_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("colour"); // invalid: sound only
        QTest::newRow("video") << "video" << "red.mp4" << QColor(Qt::red);
        QTest::newRow("picture") << "picture" << "blue.png" << QColor(Qt::blue);
        QTest::newRow("tone") << "audio" << "tone.wav" << QColor();
        QTest::newRow("background picture") << "background" << "blue.png" << QColor(Qt::blue);
        QTest::newRow("element from bytes") << "element-bytes" << "blue.png" << QColor(Qt::blue);
        QTest::newRow("sound effect") << "sound" << "tone.wav" << QColor();
    }

    void sourcesRender()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QColor, colour);
        const QString path = m_media.filePath(file);
        std::unique_ptr<QGMTMIObjectData> data;
        if (kind == "video" || kind == "picture" || kind == "audio") {
            QGMTMMediaData *media = kind == "video"     ? static_cast<QGMTMMediaData *>(new QGMTMVideoData)
                                    : kind == "picture" ? static_cast<QGMTMMediaData *>(new QGMTMPictureData)
                                                        : static_cast<QGMTMMediaData *>(new QGMTMAudioData);
            media->setFilePath(path);
            data.reset(media);
        } else if (kind == "background") {
            auto *b = new QGMTMBackgroundData;
            b->imagePath = path;
            data.reset(b);
        } else if (kind == "element-bytes") {
            auto *e = new QGMTMElementData;
            e->imagePath = "/no/such/file.png"; // the bytes are used in its place
            e->imageData = readFile(path);
            data.reset(e);
        } else {
            auto *s = new QGMTMSoundEffectData;
            s->soundPath = path;
            data.reset(s);
        }
        // Counted before the source is opened, so that the comparison at the end also catches
        // pictures or frames that were not given back.
        const int before = vlEngineLiveHandles(0);
        vl_handle source = data->createSource(QSize(1280, 720));
        QVERIFY(source);
        if (colour.isValid()) {
            QVERIFY(vlPlayerHasVideo(source));
            vl_handle picture = vlPlayerTakePicture(source, 0, 0, 288);
            QVERIFY(picture);
            const int w = vlPictureWidth(picture), h = vlPictureHeight(picture);
            QVERIFY(w > 0 && h > 0);
            const auto *pixels = static_cast<const uchar *>(vlPictureData(picture));
            // Rows are taken as packed, four bytes per pixel. For a 64 x 48 picture the centre is
            // at (24 * 64 + 32) * 4 = 6272. The division comes first, so an odd height still lands
            // on a whole row.
            const uchar *centre = pixels + (h / 2 * w + w / 2) * 4; // B, G, R, A
            const QColor got(centre[2], centre[1], centre[0]);
            // The tolerance allows for losses in video coding and colour conversion. For red (255,
            // 0, 0) it accepts a red part above 215 and green and blue below 40.
            QVERIFY2(qAbs(got.red() - colour.red()) < 40 && qAbs(got.green() - colour.green()) < 40 &&
                         qAbs(got.blue() - colour.blue()) < 40,
                     qPrintable(got.name()));
            // The picture goes back to the source it came from, so this has to happen before the
            // source is released.
            vlPlayerReturnPicture(source, picture);
        } else {
            QVERIFY(vlPlayerHasAudio(source));
            // The tone lasts 1000000 microseconds; the margin allows for a container that reports
            // slightly less.
            QVERIFY(vlPlayerDuration(source) > 900000);
            vl_handle frame = vlPlayerReadFrame(source);
            QVERIFY(frame);
            vlFrameRelease(frame);
        }
        data->releaseSource(source);
        // Releasing null must do nothing, so callers need not test the handle first.
        data->releaseSource(nullptr);
        QCOMPARE(vlEngineLiveHandles(0), before);
    }

    void missingMediaGivesNoSource_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("video") << "video";
        QTest::newRow("background") << "background";
        QTest::newRow("element with broken bytes") << "element";
        QTest::newRow("filter") << "filter";
        QTest::newRow("sound effect") << "sound";
    }

    // A failed open has to return null and also give back whatever the engine had opened on the
    // way, hence the handle count before and after. The missing path is one that initTestCase()
    // does not create.
    void missingMediaGivesNoSource()
    {
        QFETCH(QString, kind);
        const QString missing = m_media.filePath("absent.mp4");
        std::unique_ptr<QGMTMIObjectData> data;
        if (kind == "video") {
            auto *v = new QGMTMVideoData;
            v->setFilePath(missing);
            data.reset(v);
        } else if (kind == "background") {
            auto *b = new QGMTMBackgroundData;
            b->imagePath = missing;
            data.reset(b);
        } else if (kind == "element") {
            auto *e = new QGMTMElementData;
            // No path is set, so the failure comes from bytes that do not decode and not from an
            // absent file.
            e->imageData = "not a picture at all";
            data.reset(e);
        } else if (kind == "filter") {
            auto *f = new QGMTMFilterData;
            QGMTMElementImage layer;
            layer.path = missing;
            f->layers << layer;
            data.reset(f);
        } else {
            auto *s = new QGMTMSoundEffectData;
            s->soundPath = missing;
            data.reset(s);
        }
        const int before = vlEngineLiveHandles(0);
        QVERIFY(!data->createSource(QSize(1280, 720)));
        QCOMPARE(vlEngineLiveHandles(0), before);
    }

    void filterSourcePlaysTheChosenLayer()
    {
        QGMTMFilterData filter;
        QGMTMElementImage wide;
        // The layer claims 1920 x 1080 while the file is 160 x 120. The choice goes by the claimed
        // size, so the landscape canvas selects this layer.
        wide.path = m_video;
        wide.width = 1920;
        wide.height = 1080;
        QGMTMElementImage tall;
        tall.path = m_media.filePath("absent.png");
        tall.width = 1080;
        tall.height = 1920;
        filter.layers << wide << tall;
        const int before = vlEngineLiveHandles(0);
        vl_handle source = filter.createSource(QSize(1280, 720));
        QVERIFY(source);
        // The clip is two seconds long, so a duration above 1.5 s shows that the video layer was
        // opened.
        QVERIFY(vlPlayerDuration(source) > 1500000);
        filter.releaseSource(source);
        QCOMPARE(vlEngineLiveHandles(0), before);
        // There is no fall-back to the other layer, although its file could be opened.
        QVERIFY(!filter.createSource(QSize(720, 1280))); // the portrait layer's file is missing
        QCOMPARE(vlEngineLiveHandles(0), before);
    }
};

LIBRARY_TEST_MAIN(tst_LibraryResources)

#include "tst_library_resources.moc"
