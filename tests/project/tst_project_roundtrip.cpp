// A project with every kind of clip, edited the way users edit (keyframes, markers, speed, groups, settings,
// hidden and locked tracks, names in many scripts), saved, opened on the reading thread until the finish and saved
// again under a German locale: the same file, the same timeline, the same format and media bin.

#include "ProjectFixture.h"

#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"

using namespace projecttest;
using namespace itemtest;

namespace {

// Builds a new library item on the heap and hands it to the caller: a test gives it to
// Editor::place, or deletes it itself as clipBuiltFromItsSource does. The values differ from one
// another, so a reader that mixes up two fields shows up in the comparison.
QGMTMIObjectData *videoResource()
{
    auto *d = new QGMTMVideoData;
    d->setFilePath(userMedia().video);
    d->setName(QString::fromUtf8("Straßenfest – Köln"));
    d->setThumbnail(userMedia().thumbnail);
    d->setDuration(1000000);
    // The trimmed part runs from 40000 to 40000 + 800000 = 840000, inside the length of 1000000
    // and away from both of its ends, so neither trim value can be mistaken for a default.
    d->setTrimStartTime(40000);
    d->setTrimLength(800000);
    d->setSize(160, 120);
    d->setAspectRatio(4, 3);
    return d;
}

// Also serves as the single clip of the replacing project in openingAgainForgetsTheReplacedClips
// and as the second source in clipBuiltFromItsSource.
QGMTMIObjectData *audioResource()
{
    auto *d = new QGMTMAudioData;
    d->setFilePath(userMedia().audio);
    d->setName(QString::fromUtf8("Ton ♪"));
    d->setThumbnail(userMedia().thumbnail);
    d->setDuration(1000000);
    return d;
}

// controlCharactersInTextsStillOpen casts the result to QGMTMPictureData with a static_cast, so
// this has to go on making exactly that type.
QGMTMIObjectData *pictureResource()
{
    auto *d = new QGMTMPictureData;
    d->setFilePath(userMedia().picture);
    d->setName(QString::fromUtf8("写真"));
    d->setThumbnail(userMedia().thumbnail);
    d->setDuration(3000000);
    d->setSize(64, 48);
    return d;
}

// Three of the fractions are exact in binary. The height of 1/3 is not and comes back equal only
// if enough digits are written.
QGMTMIObjectData *areaTool()
{
    auto *d = made<QGMTMBaseRegionalData>("Regional", "regional.mosaic");
    d->rect.posx = 0.25;
    d->rect.posy = 0.125;
    d->rect.width = 0.5;
    d->rect.height = 1.0 / 3.0;
    return d;
}

// The item and its composition are two objects that describe the same thing: name, size and
// duration have to agree, or the built project would differ from the opened one without anything
// being lost in the file.
QGMTMIObjectData *splitScreen()
{
    auto *d = made<QGMTMSplitScreenData>("SplitScreen", "split.four.grid");
    d->setPlayDuration(2000000);
    d->setResolution(QSize(640, 360));
    auto *m = new QGMSSSplitScreenManager;
    m->setResolution(QSize(640, 360));
    m->setSplitScreenName(d->name()); // the reader names the composition after its item
    m->setPlayDuration(2000000);
    // The cells are made for this item and stay owned by this function, which frees them right
    // after the manager was given the list. Nothing further down may use them.
    QGMSSSplitScreenInfoList cells = splitScreenCells(d, QSize(640, 360));
    m->setScreenInfos(cells);
    qDeleteAll(cells);
    d->setComposition(m);
    return d;
}

// A combined text whose one text carries a companion with an opening item, as an edited combination keeps it.
QGMTMIObjectData *combinedText(const QMediaFormatInfo &format)
{
    // The name and the place (0.1, 0.7) are also what titleAtTheEdgeStaysThere looks for in its
    // stored project.
    auto *d = new QGMTMTextCombinerData;
    d->setName(QString::fromUtf8("Bauchbinde für Köln"));
    d->setDuration(4000000);
    d->setFileWidth(640);
    d->setFileHeight(360);
    QGMTMGeometry layout{15, 0.1, 0.7, 0.8, 0.2};
    d->setGeometry(&layout, false);
    // The unique_ptr destroys this text when the function returns, so the companion and all its
    // contents have to be in place before addItem is called at the end.
    std::unique_ptr<QGMTMIObjectData> text(made<QGMTMCommonTextData>("Text", "text.basic.box"));
    auto *record = new QGMTMConfigExData;
    QBaseGMBlockInfo block;
    // Fills the record's media description from the text and the canvas format. A failure can only
    // warn: QVERIFY returns without a value and so cannot stand in a function that returns a
    // pointer.
    if (!initMediaBlockInfo(text.get(), &format, &record->mediaInfo, &block))
        qWarning("text not described");
    QTextSettingData t;
    // Read, change one field, write back: the other text settings keep what the library style gave
    // them. If the description holds no text, the record stays as it was.
    if (record->mediaInfo.textData(t)) {
        t.text = "Grüße aus Köln";
        record->mediaInfo.setTextData(t);
    }
    record->playWidth = format.width;
    record->playHeight = format.height;
    QGMTMTextHeadTailInfo title;
    title.setTitle(QString::fromUtf8("Anfang ä"));
    title.setDuration(1000000);
    title.titleEffect.effectName = "Fly In";
    // The title is a local object. The data it creates goes into the record, which keeps it after
    // the title is gone.
    record->headItem.reset(title.createData());
    // The companion is given the record, and the text is given the companion. Only then is the
    // reference held here released; releasing it first could end the companion before the text has
    // it.
    auto *companion = new QGMTMConfigExParser(record);
    text->setCompanion(companion);
    companion->release();
    d->addItem(text.get());
    return d;
}

// Appends a keyframe with four changed values to the clip. Nothing here deletes the keyframe: the
// clip's keyframe controller has it from then on.
void addKeyframe(QMediaBlockChunk *clip, qint64 time, int angle, double x, int opacity)
{
    auto *values = new QKeyframeDataController(new QKeyframeValueData);
    values->value()->angle = angle;
    values->value()->xpos = x;
    values->value()->opacity = opacity;
    // As a double, 0.1 + 0.2 is 0.30000000000000004 and not 0.3. A writer that rounds to 15 digits
    // would store 0.3, which reads back as a different number.
    values->value()->scaleW = 0.1 + 0.2;
    auto *keyframe = new QKeyframeChunk;
    keyframe->setStartTime(time);
    keyframe->setMediaDataController(values);
    // Gives up the reference from the new above, after the keyframe has been handed the values.
    // The order matters, as the keyframe needs them alive.
    values->release();
    clip->keyframeController()->appendKeyframe(keyframe);
}

// Puts the marker straight into the clip's list, with no check for an empty name or comment; the
// round trip test uses that for a marker that has neither.
void addMarker(QMediaBlockChunk *clip, const QString &name, qint64 time, const QString &comment)
{
    QTimeSignInfo sign;
    sign.name = name;
    sign.time = time;
    sign.comment = comment;
    // The list holds pointers, so it gets a heap copy. A pointer to the local marker would dangle
    // once this function returns.
    clip->mediaSignController()->signList().push_back(new QTimeSignInfo(sign));
}

// Counts the settings objects it has made and not yet released.
class CountingDelegate : public QTrackMediaDelegate
{
public:
    // Goes up for a settings object handed out and down for one given back, and null counts in
    // neither direction. It is therefore the number of objects alive at the moment it is read.
    int live = 0;
    QBaseMediaSettings *createSettings(QMediaBlockChunk *clip) override
    {
        // The base class makes the object first, so a clip for which it returns null is not
        // counted.
        QBaseMediaSettings *settings = QTrackMediaDelegate::createSettings(clip);
        live += settings ? 1 : 0;
        return settings;
    }
    void releaseSettings(QBaseMediaSettings *settings) override
    {
        // Counted before the base class gets the object, while the pointer is still valid to look
        // at.
        live -= settings ? 1 : 0;
        QTrackMediaDelegate::releaseSettings(settings);
    }
};

// Finds a clip by the position of its track among the user tracks and by its exact start time. The
// result is null when there is no such track, or when what starts there is not a media clip, so
// callers test it before use. A negative track number is not caught.
QMediaBlockChunk *clipAt(Editor &editor, int track, qint64 start)
{
    const QList<QTrackItemChunk *> tracks = editor.userTracks();
    return track < tracks.size() ? dynamic_cast<QMediaBlockChunk *>(tracks.at(track)->chunkAtStart(start)) : nullptr;
}

} // namespace

// Qt Test runs the private slots in order on one object, so the tests share the temporary folder
// and the process-wide settings made in initTestCase. Each test uses file names of its own, and
// the rows of one test write their input again before opening it.
class TestProjectRoundTrip : public QObject
{
    Q_OBJECT

    QTMResourceExCreator m_creator;
    // Only its address is used, as the context of the resource creator. The value is not read in
    // this class.
    int m_context = 0;
    QTemporaryDir m_dir;

private slots:
    // Sets up process-wide state before any editor exists. When a check in here fails, Qt Test
    // runs none of the test functions, so a sample video that cannot be found is reported once and
    // not by test after test.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        // German writes a decimal comma and groups thousands with a dot. Any number that goes
        // through the default locale on its way to or from the file, such as 0.25 written as 0,25,
        // makes the comparisons fail.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
        m_creator.setContext(&m_context);
        QGMTMBaseResourceFileCreator::setInstance(&m_creator);
        QVERIFY(QFileInfo::exists(userMedia().video));
    }

    // The instance is a static pointer to a member of this object. It has to be cleared before the
    // object goes, or it would dangle.
    void cleanupTestCase() { QGMTMBaseResourceFileCreator::setInstance(nullptr); }

    // Seven clips on three of four tracks are edited, saved, opened and saved again. Two things
    // are compared, because one alone is not enough: equal files show that nothing changes between
    // saves, while the dump of the opened editor against that of the source finds a value that
    // both saves leave out alike.
    void everyClipKindSurvivesSaveOpenSave()
    {
        // The folder and the first file name hold umlauts and a dash, so the path itself is tested
        // as well as the content.
        const QString folder = m_dir.filePath(QString::fromUtf8("Projekte äöü"));
        QVERIFY(QDir().mkpath(folder));
        const QString first = folder + QString::fromUtf8("/Fest – erste.qvproj");
        const QString second = folder + "/second.qvproj";
        const QString third = folder + "/third.qvproj";

        // Makes a separate module on each call, with the same small configuration of one Media
        // category. The opened editor must not share its bin with the source, or comparing the two
        // bins would prove nothing.
        auto makeModule = [this] {
            const QString install = m_dir.filePath("install");
            QDir().mkpath(install + "/library/Media");
            const QString config = install + "/template_module_config.xml";
            librarytest::writeFile(config, "<Root><Item><TemplateName>Media</TemplateName><CategoryId>Media</CategoryId>"
                                           "<TemplateType>Media</TemplateType><ResourceDir>Media</ResourceDir>"
                                           "<Visible>1</Visible><ListMode>0</ListMode></Item></Root>");
            std::unique_ptr<QGMTMTemplateModule> module(new QGMTMTemplateModule);
            module->templateManager()->setInstallFolder(install);
            module->initConfigData(config, QString());
            return module;
        };
        // Lists the bin's file paths in node order, so comparing two lists checks the order too.
        // Nodes that carry no media information are passed over.
        auto binFiles = [](QGMTMTemplateModule *module) {
            QStringList files;
            for (QGMTMDataNode *node : module->templateWidget()->mediaPreviewWidget()->mediaManager()->nodes())
                if (auto *info = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
                    files << info->filePath;
            return files;
        };

        auto sourceBin = makeModule();
        {
            // The bin gets the sound alone, although the timeline also uses a video and a picture.
            // The check for exactly one file at the end thus also shows that opening does not add
            // the clips' sources to the bin.
            auto *info = new QGMTMAudioInfo;
            info->filePath = userMedia().audio;
            info->setTitle(QString::fromUtf8("Ton ♪"));
            info->setThumbnailPath(thumbnailCachePath(userMedia().audio));
            info->setDuration(1000000);
            auto *node = new QGMTMDataNode;
            node->setResourceInfo(info);
            node->refreshData();
            sourceBin->templateWidget()->mediaPreviewWidget()->mediaManager()->addNode(node);
        }

        // Declared after its bin and so destroyed before it, which keeps the pointer given here
        // valid for the editor's whole life. The other two editors in this test follow the same
        // order.
        Editor source(sourceBin.get());
        QMediaFormatInfo format = source.format();
        // 30000/1001 is about 29.97 frames a second. The rate survives only if numerator and
        // denominator are both kept; a rounded rate would fail the format comparison.
        format.frameRateNum = 30000;
        format.frameRateDen = 1001;
        format.sampleRate = 48000;
        source.play->setMediaFormatInfo(format);
        QList<QTrackItemChunk *> tracks = source.userTracks(4);
        QGMTimeLineWgt *timeline = source.timeline.get();
        // The ampersand and the quotes must be escaped in an XML attribute, and the dash and ß
        // need the right encoding. Either one going wrong changes the name or breaks the file.
        tracks[0]->setTrackName(QString::fromUtf8("Bild & Ton – Straße \"1\"").toStdString());
        // No clip is placed on this fourth track, so an empty track with a name has to survive as
        // well.
        tracks[3]->setTrackName(QString::fromUtf8("日本語トラック").toStdString());

        QMediaBlockChunk *video = source.place(tracks[0], videoResource(), 0);
        QMediaBlockChunk *audio = source.place(tracks[0], audioResource(), 2 * S);
        QMediaBlockChunk *picture = source.place(tracks[0], pictureResource(), 4 * S);
        QMediaBlockChunk *text = source.place(tracks[1], made<QGMTMCommonTextData>("Text", "text.basic.box"), 0);
        QMediaBlockChunk *split = source.place(tracks[1], splitScreen(), 6 * S);
        QMediaBlockChunk *area = source.place(tracks[2], areaTool(), 0);
        QMediaBlockChunk *combined = source.place(tracks[2], combinedText(source.format()), 5 * S);
        for (QMediaBlockChunk *clip : {video, audio, picture, text, split, area, combined})
            QVERIFY(clip);
        // Makes sure the combination really became one with something inside. With an empty one
        // the comparisons below could pass without testing the inner clips.
        QCOMPARE(combined->mediaType(), int(TLMediaCombined));
        QVERIFY(combined->existingCombinedData() && combined->existingCombinedData()->rootNode()->childCount() > 0);

        // The first keyframe sits at time 0 with angle and position 0. The second has a negative
        // angle and a position of 1/3, which has no exact binary form.
        addKeyframe(video, 0, 0, 0.0, 100);
        addKeyframe(video, 300000, -30, 1.0 / 3.0, 40);
        // The markup characters in the comment have to come back as text. Unescaped, they would be
        // read as elements of the project file.
        addMarker(video, QString::fromUtf8("Höhepunkt"), 250000, QString::fromUtf8("<b>\"wichtig\" & 日本</b>"));
        // A marker with neither name nor comment is still a marker and must not be dropped for
        // being empty.
        addMarker(video, QString(), 500000, QString());
        // The first pair doubles and the second halves. The saved attribute is checked below as
        // 400000-800000;360000-180000, so swapping the segments or the two numbers of a pair fails
        // there.
        QVERIFY(timeline->trackView()->speedRateEventFilter()->initMediaSpeedData(
            video, {{400000, 800000}, {360000, 180000}}));
        // The indices are written straight onto the clips, so the group manager has to reload them
        // afterwards. Group 0 joins two clips on one track, group 1 two clips on different tracks.
        video->setGroupIndex(0);
        picture->setGroupIndex(0);
        text->setGroupIndex(1);
        area->setGroupIndex(1);
        timeline->blockGroupManager()->reloadGroupInfo();

        QVideoSettingData v;
        // The settings are read first and written back with three fields changed. The check on the
        // read matters: after a failed one, the write would store a structure that was not filled
        // from the clip.
        QVERIFY(source.settings(video)->videoSetting(v, false));
        v.alpha = 200;
        v.angle = 15;
        v.xpos = 0.1 + 0.2;
        source.settings(video)->setVideoSetting(v, false);
        QAudioSettingData a;
        QVERIFY(source.settings(audio)->audioSetting(a, false));
        // The settings hold the volume as 150, the clip's controller as a fraction, 150 / 200.0 =
        // 0.75. The divisor has to stay a floating-point number, since a division of whole numbers
        // would give 0.
        a.volume = 150;
        a.fadeIn = 250000;
        source.settings(audio)->setAudioSetting(a, false);
        // The sound page shows the change on the clip as well.
        audio->audioController()->setVolume(a.volume / 200.0);
        audio->audioController()->setFadeIn(a.fadeIn);
        QTextSettingData t;
        QVERIFY(source.settings(text)->textSetting(t, false));
        t.text = QString::fromUtf8("Grüße ✓ 日本").toUtf8();
        t.xpos = 1.0 / 7.0;
        source.settings(text)->setTextSetting(t, false);

        {
            // The guard lives only to the end of this block, so undo recording is off just for
            // hiding one track and locking another. Both come after the clips on these tracks were
            // placed and edited.
            QGMTLRecordingOff off(timeline->undoManager());
            timeline->setRowTrackVisible(timeline->rowOfTrack(tracks[1]), false);
            timeline->setRowTrackLocked(timeline->rowOfTrack(tracks[2]), true);
        }

        QVERIFY(source.manager.save(first));
        const QByteArray saved = librarytest::readFile(first);
        // Looks for the parts by name, because two saves that both left them out would still be
        // equal to each other.
        QVERIFY(saved.contains("TextCombiner"));
        QVERIFY(saved.contains("HeadTailArray")); // the opening item, kept by the combined text's companion
        QVERIFY(saved.contains("SpeedList=\"400000-800000;360000-180000\""));
        // Taken before a second editor exists, as the process-wide project context follows the
        // editor made last.
        const QString sourceDump = dumpProject(source);

        auto openedBin = makeModule();
        Editor opened(openedBin.get());
        bool ok = false;
        QList<int> progress;
        QVERIFY(opened.openToFinish(first, &ok, &progress));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QCOMPARE(progress.last(), 100);
        // Progress may repeat a value but not fall, and has to end at 100.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i) >= progress.at(i - 1));
        QVERIFY(opened.manager.save(second));
        COMPARE_DUMP(QString::fromUtf8(librarytest::readFile(second)), QString::fromUtf8(saved));
        COMPARE_DUMP(dumpProject(opened), sourceDump);
        QVERIFY(opened.format() == source.format());
        QCOMPARE(binFiles(openedBin.get()), binFiles(sourceBin.get()));
        QCOMPARE(binFiles(openedBin.get()), QStringList{userMedia().audio});

        // The file of the second save opens to the same project again.
        auto againBin = makeModule();
        // Compared with the dump of the source and not with that of the first opening, so a small
        // change on each trip cannot go unnoticed.
        Editor again(againBin.get());
        QVERIFY(again.openToFinish(second, &ok));
        QVERIFY(ok);
        COMPARE_DUMP(dumpProject(again), sourceDump);
        QVERIFY(again.manager.save(third));
        QCOMPARE(librarytest::readFile(third), librarytest::readFile(second));
    }

    // A library text left as the library made it starts with the style's text; it keeps that text through save and
    // open, with or without a preview player, and the second save is the first.
    void unchangedLibraryTextKeepsItsText_data()
    {
        // The type is set on both editors of the test before a clip is placed or a file opened, so
        // the clip is created with that player setting already in force.
        QTest::addColumn<int>("playType");
        QTest::newRow("no player") << 0;
        QTest::newRow("preview player") << 2;
    }

    void unchangedLibraryTextKeepsItsText()
    {
        QFETCH(int, playType);
        const QString first = m_dir.filePath("text-first.qvproj");
        const QString second = m_dir.filePath("text-second.qvproj");
        std::unique_ptr<QGMTMCommonTextData> style(made<QGMTMCommonTextData>("Text", "text.basic.box"));
        QVERIFY(style);
        // In this item the field called fontName carries the style's starting text, as the
        // comparison with the clip's text setting below shows. It is copied here because the style
        // is given away when the clip is placed.
        const QString styleText = style->fontName;
        QVERIFY(!styleText.isEmpty());
        QTextSettingData t;
        {
            // The block ends the source editor before the next one is made, so the second editor
            // works from the file alone.
            Editor source;
            source.play->setPlayType(playType, false);
            QMediaBlockChunk *text = source.place(source.userTracks(1).first(), style.release(), 0);
            QVERIFY(text);
            QVERIFY(source.settings(text)->textSetting(t, false));
            QCOMPARE(QString::fromUtf8(t.text), styleText);
            QVERIFY(source.manager.save(first));
        }
        Editor opened;
        opened.play->setPlayType(playType, false);
        bool ok = false;
        QVERIFY(opened.openToFinish(first, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QMediaBlockChunk *text = clipAt(opened, 0, 0);
        QVERIFY(text && opened.settings(text));
        // The variable still holds the text read from the source editor, which would match by
        // itself. The check on the result of this call is what shows that it was filled again.
        QVERIFY(opened.settings(text)->textSetting(t, false));
        QCOMPARE(QString::fromUtf8(t.text), styleText);
        QVERIFY(opened.manager.save(second));
        QCOMPARE(librarytest::readFile(second), librarytest::readFile(first));
    }

    // Names, marker texts and text contents with characters XML cannot carry: the project still opens, with those
    // characters left out and everything else as it was.
    void controlCharactersInTextsStillOpen()
    {
        const QString path = m_dir.filePath("control.qvproj");
        // BEL (0x07) and ESC (0x1B) are not allowed in XML 1.0, not even as character references.
        // Both are expected to disappear without a substitute: the blank in the expected "Ton ä"
        // comes from the last piece.
        const QString bell = QString("Ton") + QChar(0x07) + QChar(0x1B) + QString::fromUtf8(" ä");
        {
            Editor source;
            QTrackItemChunk *track = source.userTracks(2).first();
            track->setTrackName(bell.toUtf8().toStdString());
            auto *resource = static_cast<QGMTMPictureData *>(pictureResource());
            // Renamed before placing, since the clip takes its name from the item; the clip's name
            // is checked after opening.
            resource->setName(bell);
            QMediaBlockChunk *picture = source.place(track, resource, 0);
            QMediaBlockChunk *text = source.place(source.userTracks(2).at(1),
                                                  made<QGMTMCommonTextData>("Text", "text.basic.box"), 0);
            QVERIFY(picture && text);
            // 0xFFFF is outside the XML character range just like 0x01. What remains is the
            // comment's own markup, an empty pair of b tags, which must come back as text.
            addMarker(picture, bell, 250000, QString("<b>") + QChar(0x01) + "</b>" + QChar(0xFFFF));
            QTextSettingData t;
            QVERIFY(source.settings(text)->textSetting(t, false));
            // The line break is a legal XML character and stays, while the vertical tab (0x0B)
            // goes, so "Zeile", tab, "2" closes up to "Zeile2".
            t.text = (QString("Zeile 1\nZeile") + QChar(0x0B) + "2").toUtf8();
            source.settings(text)->setTextSetting(t, false);
            QVERIFY(source.manager.save(path));
        }
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        const QString clean = QString::fromUtf8("Ton ä");
        QCOMPARE(QString::fromStdString(opened.userTracks().first()->trackName()), clean);
        QMediaBlockChunk *picture = clipAt(opened, 0, 0);
        QVERIFY(picture);
        QCOMPARE(QString::fromStdString(picture->chunkName()), clean);
        // Checked before front() is called, which is undefined on an empty list. The size_t is
        // there because QCOMPARE needs both sides to have the same type.
        QCOMPARE(picture->mediaSignController()->signList().size(), size_t(1));
        const QTimeSignInfo *sign = picture->mediaSignController()->signList().front();
        QCOMPARE(sign->name, clean);
        QCOMPARE(sign->comment, QString("<b></b>"));
        QMediaBlockChunk *text = clipAt(opened, 1, 0);
        QTextSettingData t;
        QVERIFY(text && opened.settings(text) && opened.settings(text)->textSetting(t, false));
        QCOMPARE(QString::fromUtf8(t.text), QString("Zeile 1\nZeile2"));
    }

    // Opening a project into an editor that holds another one: the settings of the clips it replaces are let go, so
    // the editor ends up as an editor that opened only the second project, on the real engine.
    void openingAgainForgetsTheReplacedClips()
    {
        // The first project has three placed clips and a text inside the combination, the second a
        // single sound. Opened one after the other in the same editor, they leave a clear
        // difference if anything of the first stays behind.
        const QString many = m_dir.filePath("replaced.qvproj");
        const QString one = m_dir.filePath("replacing.qvproj");
        {
            Editor source;
            QList<QTrackItemChunk *> tracks = source.userTracks(2);
            QVERIFY(source.place(tracks[0], videoResource(), 0));
            QVERIFY(source.place(tracks[0], made<QGMTMCommonTextData>("Text", "text.basic.box"), 2 * S));
            QVERIFY(source.place(tracks[1], combinedText(source.format()), 0));
            QVERIFY(source.manager.save(many));
        }
        {
            Editor source;
            QVERIFY(source.place(source.userTracks(1).first(), audioResource(), S));
            QVERIFY(source.manager.save(one));
        }
        const QString replacedSave = m_dir.filePath("replaced-then-one.qvproj");
        const QString freshSave = m_dir.filePath("only-one.qvproj");
        // Not deleted here: each goes to its editor, and the counts are read while both editors
        // are still alive.
        auto *counting = new CountingDelegate;
        auto *freshCounting = new CountingDelegate;
        Editor editor(nullptr, counting);
        editor.play->setPlayType(2, false);
        bool ok = false;
        QVERIFY(editor.openToFinish(many, &ok) && ok);
        QVERIFY2(counting->live >= 4, qPrintable(QString::number(counting->live))); // with the inner clips
        QVERIFY(editor.openToFinish(one, &ok) && ok);
        // Saved before the second editor exists: the process-wide project context follows the editor made last.
        QVERIFY(editor.manager.save(replacedSave));

        Editor fresh(nullptr, freshCounting);
        fresh.play->setPlayType(2, false);
        QVERIFY(fresh.openToFinish(one, &ok) && ok);
        QCOMPARE(freshCounting->live, 1);
        // The fresh editor has 1 settings object for its one sound. If the first project made 4,
        // this count went from 4 to 4 - 4 + 1 = 1; any object not released would leave it higher.
        QCOMPARE(counting->live, freshCounting->live);
        // The same question for the player: nodes left over from the replaced clips would make
        // these counts larger than in the fresh editor.
        QCOMPARE(editor.play->videoNodeCount(), fresh.play->videoNodeCount());
        QCOMPARE(editor.play->audioNodeCount(), fresh.play->audioNodeCount());
        COMPARE_DUMP(dumpProject(editor), dumpProject(fresh));
        QVERIFY(fresh.manager.save(freshSave));
        QCOMPARE(librarytest::readFile(replacedSave), librarytest::readFile(freshSave));
    }

    // A kept fuzz input edited: opened and saved, and that file opened and saved again, gives the same file, with
    // the values the first save held.
    void valuesStayAcrossSaves_data()
    {
        QTest::addColumn<QStringList>("edits"); // pairs: text, replacement
        QTest::addColumn<QString>("kept");       // in both saves
        // The canvas is held to an even 2 x 16384, which the split screen's composition cannot take: the item keeps
        // its own size, and its composition with it.
        QTest::newRow("1 x 65535 canvas with a split screen")
            << QStringList{"Width=\"640\"", "Width=\"1\"", "Height=\"360\"", "Height=\"65535\""}
            << "<splitScreen palyDuration=\"2000000\" resolution_h=\"360\" resolution_w=\"640\"";
        // NaN is false in every ordered comparison, so a plain range check lets it through. The
        // start ratio has to come back as 0, and the test further requires that neither nan nor
        // inf is written as a value.
        QTest::newRow("ratios of NaN and infinity")
            << QStringList{"StartRatio=\"0\" DurationRatio=\"100\"", "StartRatio=\"nan\" DurationRatio=\"inf\""}
            << "StartRatio=\"0\"";
    }

    void valuesStayAcrossSaves()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, kept);
        QByteArray input = librarytest::readFile(CB_SOURCE_DIR "/fuzz/project_reader/corpus/seed-every-kind.qvproj");
        QVERIFY(!input.isEmpty());
        // Walks the list two entries at a time; the bound i + 1 leaves out a last entry without a
        // partner.
        for (int i = 0; i + 1 < edits.size(); i += 2) {
            // Without this check, an edit whose text is no longer in the stored project would
            // change nothing, and the test would pass on the unedited file.
            QVERIFY(input.contains(edits.at(i).toUtf8()));
            // Replaces all matches, also where the text is the end of a longer attribute name. The
            // match is case-sensitive, so resolution_w keeps its 640, as the first row expects.
            input.replace(edits.at(i).toUtf8(), edits.at(i + 1).toUtf8());
        }
        const QString path = m_dir.filePath("edited.qvproj"), first = m_dir.filePath("edited-first.qvproj"),
                      second = m_dir.filePath("edited-second.qvproj");
        QVERIFY(librarytest::writeFile(path, input));
        // The output of the first step is the input of the second. Each step gets an editor of its
        // own, so nothing is carried over in memory.
        for (const auto &step : {qMakePair(path, first), qMakePair(first, second)}) {
            Editor editor;
            bool ok = false;
            QVERIFY(editor.openToFinish(step.first, &ok));
            QVERIFY2(ok, qPrintable(editor.manager.lastReadError()));
            QVERIFY(editor.manager.save(step.second));
        }
        const QByteArray once = librarytest::readFile(first);
        // Looked for in the first save only; the last line compares the second save with it byte
        // for byte, which covers both.
        QVERIFY2(once.contains(kept.toUtf8()), once.constData());
        QVERIFY(!once.contains("=\"nan\"") && !once.contains("=\"inf\""));
        QCOMPARE(librarytest::readFile(second), once);
    }

    // A title dragged to the left or top edge: 0 is a place of its own, not the library item's (0.1, 0.7). It reads
    // back there from the edited file, from its save, and from that file's save, which is the same file.
    void titleAtTheEdgeStaysThere_data()
    {
        // Each row moves one or both coordinates to 0 and leaves the other at the library value,
        // so a zero taken for "not set" would show as 0.1 or 0.7.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("left edge") << 0.0 << 0.7;
        QTest::newRow("top edge") << 0.1 << 0.0;
        QTest::newRow("top left corner") << 0.0 << 0.0;
    }

    void titleAtTheEdgeStaysThere()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QByteArray input = librarytest::readFile(CB_SOURCE_DIR "/fuzz/project_reader/corpus/seed-every-kind.qvproj");
        // Matches the stored attributes in exactly this order, so the check below fails if the
        // stored project is written differently.
        const QByteArray title = "<videoInfo xpos=\"0.1\" height=\"0.2\" ypos=\"0.7\"";
        QVERIFY(input.contains(title));
        // arg() writes numbers with a decimal point whatever the default locale, as long as the
        // placeholder has no L. The left edge row gives xpos="0" and ypos="0.7".
        input.replace(title, QString("<videoInfo xpos=\"%1\" height=\"0.2\" ypos=\"%2\"").arg(x).arg(y).toUtf8());
        const QString path = m_dir.filePath("edge.qvproj"), first = m_dir.filePath("edge-first.qvproj"),
                      second = m_dir.filePath("edge-second.qvproj");
        QVERIFY(librarytest::writeFile(path, input));
        for (const auto &step : {qMakePair(path, first), qMakePair(first, second)}) {
            Editor editor;
            bool ok = false;
            QVERIFY(editor.openToFinish(step.first, &ok));
            QVERIFY2(ok, qPrintable(editor.manager.lastReadError()));
            // Found by its name among the chunks of the user tracks, and looked up anew in each
            // step because the clip belongs to that step's editor.
            QMediaBlockChunk *clip = nullptr;
            for (QTrackItemChunk *track : editor.userTracks()) {
                std::vector<QBaseTrackChunk *> items;
                track->collectChunks(items, true);
                for (QBaseTrackChunk *item : items)
                    if (item->chunkName() == "Bauchbinde für Köln")
                        clip = dynamic_cast<QMediaBlockChunk *>(item);
            }
            QVERIFY(clip);
            QVideoSettingData video;
            QVERIFY(editor.settings(clip)->videoSetting(video));
            // QCOMPARE allows doubles a small relative difference. Around 0 that allowance is 0
            // too, so a title that is only close to the edge fails.
            QCOMPARE(video.xpos, x);
            QCOMPARE(video.ypos, y);
            QVERIFY(editor.manager.save(step.second));
        }
        QCOMPARE(librarytest::readFile(second), librarytest::readFile(first));
    }

    // Hostile or damaged timeline parts in an otherwise good project: the read ends, bounded, and the file is only
    // read.
    void damagedTimelineParts_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("expected");
        QString speed;
        // Each part is four characters long, so the text grows to 40 million characters; reserving
        // them first avoids repeated copying.
        speed.reserve(10000000 * 4);
        for (int i = 0; i < 10000000; ++i)
            speed += QLatin1String("1-2;");
        QTest::newRow("SpeedList of 10^7 parts")
            << "<Media TrackId=\"%1\" Duration=\"1000000\" Type=\"1\" SpeedList=\"" + speed + "\"/>"
            << QString("clips=1 segments=%1 keyframes=0 inner=0 markers=0").arg(kMaxSpeedSegments);
        QString keyframes;
        // The times all differ, so the expected number is the result of the bound and not of
        // several keyframes falling on one time.
        for (int i = 0; i < kMaxClipKeyframes + 1000; ++i)
            keyframes += QStringLiteral("<K keyframeTime=\"%1\"/>").arg(i);
        QTest::newRow("keyframes beyond the bound")
            << "<Media TrackId=\"%1\" Duration=\"1000000\" Type=\"1\"><Keyframing>" + keyframes + "</Keyframing></Media>"
            << QString("clips=1 segments=0 keyframes=%1 inner=0 markers=0").arg(kMaxClipKeyframes);
        QString inner;
        for (int i = 0; i < kMaxInnerClips + 200; ++i)
            inner += QStringLiteral("<Media StartRatio=\"0\" DurationRatio=\"100\" Type=\"4\"/>");
        QTest::newRow("inner clips beyond the bound")
            << "<Media TrackId=\"%1\" Duration=\"1000000\" Type=\"256\"><TextCombiner>" + inner + "</TextCombiner></Media>"
            << QString("clips=1 segments=0 keyframes=0 inner=%1 markers=0").arg(kMaxInnerClips);
        QString markers;
        for (int i = 0; i < kMaxClipMarkers + 100; ++i)
            markers += QStringLiteral("<M Time=\"%1\"/>").arg(i);
        QTest::newRow("markers beyond the bound")
            << "<Media TrackId=\"%1\" Duration=\"1000000\" Type=\"1\"><MarkerInfo>" + markers + "</MarkerInfo></Media>"
            << QString("clips=1 segments=0 keyframes=0 inner=0 markers=%1").arg(kMaxClipMarkers);
        // The first clip has letters in its start and duration, the second in its track number.
        // Neither may be read up to the first letter, which would turn "1x" into 1 and put the
        // second clip on the real track.
        QTest::newRow("letters in numbers")
            << "<Media TrackId=\"%1\" StartTime=\"1x\" Duration=\"zwei\" Type=\"1\"/>"
               "<Media TrackId=\"%1x\" Duration=\"1000000\" Type=\"1\"/>"
            << "clips=0 segments=0 keyframes=0 inner=0 markers=0";
        // 4294967295 is 2^32 - 1, which becomes -1 when cut to a signed 32-bit number. It must not
        // match a track that way.
        QTest::newRow("track in unsigned form of -1")
            << "<Media TrackId=\"4294967295\" Duration=\"1000000\" Type=\"1\"/>" << "clips=0 segments=0 keyframes=0 inner=0 markers=0";
        // The duration and the left trim are the two ends of the signed 64-bit range, so even the
        // difference between them would overflow. Type and GroupIndex are at the ends of the
        // 32-bit range.
        QTest::newRow("huge and negative values")
            << "<Media TrackId=\"%1\" StartTime=\"-5\" Duration=\"9223372036854775807\" TrimLeft=\"-9223372036854775808\" "
               "Type=\"2147483647\" GroupIndex=\"-2147483648\" StartRatio=\"1e308\" SpeedList=\"-1--1;0-0\"/>"
            // Times beyond what a timeline holds: the clip is left out (and named to the user), not held to the
            // bounds, where it would come back days long.
            << "clips=0 segments=0 keyframes=0 inner=0 markers=0";
    }

    void damagedTimelineParts()
    {
        QFETCH(QString, track);
        Editor editor;
        const int id = editor.userTracks().first()->index();
        const QString path = m_dir.filePath("damaged.qvproj");
        // The row's own %1 is filled with replace() on a copy before the text is inserted, as the
        // last arg() does not look for placeholders inside what it inserts.
        const QByteArray content = QStringLiteral("<root AppVersion=\"4\"><Project><TimelineFile><baseInfo/><trackInfo>"
                                                  "<Track id=\"%1\" Name=\"t\" Visible=\"1\">%2</Track></trackInfo>"
                                                  "</TimelineFile></Project></root>")
                                       .arg(id).arg(QString(track).replace("%1", QString::number(id))).toUtf8();
        QVERIFY(librarytest::writeFile(path, content));
        // Listed after the input was written, so the comparison below finds any file that opening
        // adds to this folder.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        bool ok = false;
        // Only reaching the finish is required. What ok says is left open, since a damaged project
        // may be refused or read in part.
        QVERIFY(editor.openToFinish(path, &ok));
        QCOMPARE(librarytest::readFile(path), content);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        int clips = 0, segments = 0, keyframeCount = 0, innerCount = 0, markerCount = 0;
        QTrackManager *tracks = editor.timeline->trackManager(false);
        for (int row = 0; row < tracks->trackCount(); ++row)
            for (QTreeNode *node : tracks->trackAt(row)->children()) {
                auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
                if (!clip)
                    continue;
                ++clips;
                // A clip without a speed controller, or with one that has no segments, adds 0.
                if (QTLSpeedRateController *speed = clip->existingSpeedRateController())
                    if (speed->hasSpeedSegments()) {
                        QList<QTLSpeedSegment> list;
                        speed->speedList(list);
                        segments += list.size();
                    }
                keyframeCount += clip->keyframeController()->keyframeCount();
                markerCount += int(clip->mediaSignController()->signList().size());
                // Inner clips hang two levels below the root: the root's children are tracks and
                // their children are the clips, so the children of the tracks are counted.
                if (QTLCombinedData *data = clip->existingCombinedData())
                    for (QTreeNode *innerTrack : data->rootNode()->children())
                        innerCount += innerTrack->childCount();
            }
        // All five counts go into one text, so a single mismatch shows the whole picture of what
        // was read.
        QTEST(QStringLiteral("clips=%1 segments=%2 keyframes=%3 inner=%4 markers=%5").arg(clips).arg(segments)
                  .arg(keyframeCount).arg(innerCount).arg(markerCount),
              "expected");
    }

    // How a clip is built from its element: its source names it and decides its sound and picture, whatever the
    // element's own attributes say; only the first source and settings count.
    void clipBuiltFromItsSource_data()
    {
        // In the rows, %T stands for the track's id, %V for the written video item named "first"
        // and %A for the sound item named "second". In the result, av is sound then picture, each
        // 0 or 1.
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name from the source")
            << "<Media TrackId=\"%T\" Name=\"ignored\" Duration=\"1000000\" Type=\"1\">%V</Media>"
            << "type=1 name=first av=11 thumb=1 loop=1000000 alpha=255 inner=";
        QTest::newRow("stored loop length kept")
            << "<Media TrackId=\"%T\" Duration=\"1000000\" Type=\"1\" srcLoopDuration=\"777\">%V</Media>"
            << "type=1 name=first av=11 thumb=1 loop=777 alpha=255 inner=";
        // Both a second source and second settings follow the first. Taking the last ones would
        // give the name "second" and an alpha of 20.
        QTest::newRow("first source and settings only")
            << "<Media TrackId=\"%T\" Duration=\"1000000\" Type=\"1\">%V%A"
               "<MediaSettings><videoInfo alpha=\"10\"/></MediaSettings>"
               "<MediaSettings><videoInfo alpha=\"20\"/></MediaSettings></Media>"
            << "type=1 name=first av=11 thumb=1 loop=1000000 alpha=10 inner=";
        // The source is a video, but the clip's type is 2: it keeps its sound and has neither
        // picture nor thumbnail, and its settings are not of the kind that has an alpha.
        QTest::newRow("audio clip has no picture")
            << "<Media TrackId=\"%T\" Duration=\"1000000\" Type=\"2\">%V</Media>"
            << "type=2 name=first av=10 thumb=0 loop=1000000 alpha=none inner=";
        // The inner clip's two flags are the clip's own sound flag and the one in its media
        // description; both must be 0 although the source has sound. Its 1000000 out of 2000000 is
        // the stored 50 percent.
        QTest::newRow("inner clips never keep their sound")
            << "<Media TrackId=\"%T\" Duration=\"2000000\" Type=\"256\"><TextCombiner>"
               "<Media Duration=\"1000000\" Type=\"1\" StartRatio=\"25\" DurationRatio=\"50\">%V</Media>"
               "</TextCombiner></Media>"
            << "type=256 name= av=00 thumb=0 loop=0 alpha=none inner=1:first:00:25/50";
    }

    void clipBuiltFromItsSource()
    {
        QFETCH(QString, media);
        Editor editor;
        auto *first = static_cast<QGMTMResourceData *>(videoResource());
        first->setName("first");
        auto *second = static_cast<QGMTMResourceData *>(audioResource());
        second->setName("second");
        const QString trackId = QString::number(editor.userTracks().first()->index());
        media.replace("%T", trackId).replace("%V", write(first)).replace("%A", write(second));
        delete first;
        delete second;
        // Each written item starts with an XML declaration, which is legal only at the very start
        // of a document. Left in the middle, it would make the whole project unreadable.
        media.remove(QRegularExpression("<\\?xml[^>]*>"));
        const QString path = m_dir.filePath("built.qvproj");
        // The two-argument arg() fills both places in one pass, so a percent sign inside the media
        // text is not taken for a placeholder.
        QVERIFY(librarytest::writeFile(path, QStringLiteral("<root AppVersion=\"4\"><Project><TimelineFile><trackInfo>"
                                                            "<Track id=\"%1\" Visible=\"1\">%2</Track></trackInfo>"
                                                            "</TimelineFile></Project></root>")
                                                 .arg(trackId, media).toUtf8()));
        bool ok = false;
        QVERIFY(editor.openToFinish(path, &ok));
        // The rows give no StartTime, so the clip is expected at 0.
        auto *clip = dynamic_cast<QMediaBlockChunk *>(editor.userTracks().first()->chunkAtStart(0));
        QVERIFY(clip);
        QVideoSettingData v;
        QBaseMediaSettings *settings = editor.settings(clip);
        // Reads the alpha only from settings of kind 1; a clip with no settings or another kind
        // gives "none".
        const QString alpha = settings && settings->kind() == 1 && settings->videoSetting(v, false)
                                  ? QString::number(v.alpha) : QString("none");
        QStringList inner;
        if (QTLCombinedData *data = clip->existingCombinedData())
            for (QTreeNode *innerTrack : data->rootNode()->children())
                for (QTreeNode *node : innerTrack->children()) {
                    // The static_cast relies on the children of inner tracks being media clips,
                    // which holds for the elements these rows contain.
                    auto *c = static_cast<QMediaBlockChunk *>(node);
                    const QBaseMediaInfo description = c->variantData().value<QBaseMediaInfo>();
                    inner << QStringLiteral("%1:%2:%3%4:%5/%6").arg(c->mediaType())
                                 .arg(QString::fromStdString(c->chunkName())).arg(c->hasAudio())
                                 .arg(description.mHasAudio).arg(c->startRatio()).arg(c->durationRatio());
                }
        QTEST(QStringLiteral("type=%1 name=%2 av=%3%4 thumb=%5 loop=%6 alpha=%7 inner=%8").arg(clip->mediaType())
                  .arg(QString::fromStdString(clip->chunkName())).arg(clip->hasAudio()).arg(clip->hasVideo())
                  .arg(!clip->thumbnail().isNull()).arg(clip->srcLoopDuration()).arg(alpha).arg(inner.join(',')),
              "expected");
    }
};

LIBRARY_TEST_MAIN(TestProjectRoundTrip)

#include "tst_project_roundtrip.moc"
