// Selection and refresh in the work area: the edit tool bar and Edit-menu states for each selection,
// the re-layout flag every text clip gets on a size change, and template clips rewound through the
// engine except on hidden or locked tracks.

#include "WorkAreaFixture.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMediaObservers.h"
#include "library/data/QGMTMMediaData.h"
#include "platform/vidloom/vidloom.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QtTest>

namespace {

// One row's recipe for a clip in toolBarStates(): kind and mediaType go to addClip(), the three
// flags are applied to the clip afterwards. The rows fill it by position, so {1, TLMediaVideo,
// false, true, true} is a video with crop blocked and the keyframe flag on, and reordering the
// fields would silently change every row.
struct ClipSpec
{
    // Goes unchanged to addClip(). The rows pair 1 with video, 2 with audio, 3 with photo, 4 with
    // text, 5 with template and 15 with combined.
    int kind;
    int mediaType;
    // Passed to setNoSourceTime(). Each row that sets it expects speed and reverse to be off.
    bool noSourceTime;
    // Stored as byte 460 of the video setting.
    bool cropBlocked;
    // Stored as byte 462 of the video setting. It does not decide the keyframe button alone: the
    // template and combined rows leave it false and still expect the button on.
    bool keyframeFlag;
};

// Reads the video setting, changes one byte of it by offset and stores it again. Settings that
// yield no video setting are left alone without a failure, so the caller can use it on every kind
// of clip.
void setVideoFlag(QBaseMediaSettings *settings, int pos, bool on)
{
    QVideoSettingData video;
    if (!settings->videoSetting(video, false))
        return;
    // A one-byte 0 or 1, to match the length of 1 given to writeSettingBytes().
    const quint8 value = on;
    QVERIFY(writeSettingBytes(SettingCategoryVideo, &video, pos, 1, &value));
    // Only the local record has changed up to here; without this call the settings would keep the
    // old byte.
    settings->setVideoSetting(video, false);
}

// False also stands for null settings and for settings without a text record, so it can be asked
// of a video clip too. A false therefore does not prove that there is a text whose flag is off.
bool textRelayout(QBaseMediaSettings *settings)
{
    QTextSettingData text;
    return settings && settings->textSetting(text, false) && text.relayout;
}

// Where a template's engine source stands: the time of the picture on display.
qint64 shownTime(vl_handle player) { return vlPlayerShownTime(player); }

} // namespace

// Lets QTest columns and QFETCH carry the clip list in a QVariant. The macro specialises a Qt
// template and has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(QList<ClipSpec>)

class TestSelectionRefresh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each data row, including one that failed and returned early, so the next row
    // starts without the previous work area.
    void cleanup() { m_fixture.reset(); }
    void toolBarStates_data();
    void toolBarStates();
    void transitionSelection();
    void mediaDescriptionRefresh_data();
    void mediaDescriptionRefresh();
    void sizeChangeRelayoutsTexts();
    void templatesRewound_data();
    void templatesRewound();

private:
    // Holds the generated samples for the whole run and removes them at the end. Declared before
    // m_fixture, it is destroyed after it.
    QTemporaryDir m_dir;
    QString m_numbered;
    std::unique_ptr<WorkAreaFixture> m_fixture;
};

void TestSelectionRefresh::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Needs the temporary folder, so it follows the validity check, and it comes before the first
    // fixture is built.
    samples::PulseServer::useNone(m_dir.path());
    m_numbered = m_dir.filePath("numbered.mkv");
    // One sample serves all the tests. It has to reach past 2 s, because templatesRewound() seeks
    // there and waits for that picture.
    QVERIFY(samples::make(m_numbered, samples::numberedVideo(4, "mjpeg")));
}

// Each row gives the clips, how many of them are selected and the expected button states. The
// variants differ from the plain video row in one flag, so a failing row points at the flag that
// was misread.
void TestSelectionRefresh::toolBarStates_data()
{
    QTest::addColumn<QList<ClipSpec>>("clips");
    QTest::addColumn<int>("selected"); // the first n clips are selected
    QTest::addColumn<bool>("edit");    // cut, copy, delete and their menu entries
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("speed");   // speed and reverse
    QTest::addColumn<bool>("keyframe");

    // The baseline: selected alone, it allows everything but advanced editing.
    const ClipSpec video{1, TLMediaVideo, false, false, true};
    // The clip exists but is not selected, so every button must go off even though there is
    // something on the track.
    QTest::newRow("no clip selected") << QList<ClipSpec>{video} << 0 << false << false << false << false << false;
    QTest::newRow("video") << QList<ClipSpec>{video} << 1 << true << true << false << true << true;
    QTest::newRow("video, crop blocked") << QList<ClipSpec>{{1, TLMediaVideo, false, true, true}} << 1 << true
                                         << false << false << true << true;
    QTest::newRow("video, keyframes off") << QList<ClipSpec>{{1, TLMediaVideo, false, false, false}} << 1 << true
                                          << true << false << true << false;
    QTest::newRow("picture") << QList<ClipSpec>{{3, TLMediaPhoto, true, false, true}} << 1 << true << true << false
                             << false << true;
    QTest::newRow("audio") << QList<ClipSpec>{{2, TLMediaAudio, false, false, false}} << 1 << true << false << false
                           << true << false;
    QTest::newRow("text") << QList<ClipSpec>{{4, TLMediaText, true, false, false}} << 1 << true << false << false
                          << false << false;
    QTest::newRow("template") << QList<ClipSpec>{{5, TLMediaTemplate, false, false, false}} << 1 << true << false
                              << true << true << true;
    QTest::newRow("combined text") << QList<ClipSpec>{{15, TLMediaCombined, true, false, false}} << 1 << true
                                   << false << true << false << true;
    // With two clips only cut, copy and delete stay on; everything that works on a single clip
    // goes off, although each clip alone would allow it.
    QTest::newRow("two clips") << QList<ClipSpec>{video, video} << 2 << true << false << false << false << false;
}

// Lays the row's clips end to end, selects the first ones, reports the selection change once and
// compares the tool bar, the current clip and the menu flags with the row.
void TestSelectionRefresh::toolBarStates()
{
    QFETCH(QList<ClipSpec>, clips);
    QFETCH(int, selected);
    QFETCH(bool, edit);
    QFETCH(bool, crop);
    QFETCH(bool, advanced);
    QFETCH(bool, speed);
    QFETCH(bool, keyframe);

    m_fixture = std::make_unique<WorkAreaFixture>(true);
    QMainWorkWgt *work = m_fixture->work.get();
    QMenuController menu;
    // The menu has to be attached before blockSelectChange(), which is what fills the flags read
    // at the end.
    work->setMenuController(&menu);
    QTLOperateToolWgt *bar = work->operateToolBar();
    QVERIFY(bar);
    QTrackItemChunk *track = m_fixture->addTrack();
    QList<QMediaBlockChunk *> made;
    qint64 start = 0;
    for (const ClipSpec &spec : clips) {
        QMediaBlockChunk *clip = m_fixture->addClip(track, spec.kind, spec.mediaType, start, 2 * kSecond, m_numbered);
        clip->setNoSourceTime(spec.noSourceTime);
        QBaseMediaSettings *settings = work->mediaDelegate()->mediaSettings(clip);
        QVERIFY(settings);
        // Both bytes are written before the selection changes, since the states are checked after
        // that single call and nothing refreshes them later.
        setVideoFlag(settings, 460, spec.cropBlocked);
        setVideoFlag(settings, 462, spec.keyframeFlag);
        made << clip;
        // Each clip starts where the last one ended: the two clips of the last row take 0 to 2 s
        // and 2 to 4 s and never overlap.
        start += 2 * kSecond;
    }
    // Everything on at first, so that a state left alone shows.
    for (QGMBaseButton *b : {bar->cutButton(), bar->cropButton(), bar->advancedEditButton(), bar->speedButton(),
                             bar->reverseButton(), bar->keyframeButton()})
        b->setEnabled(true);
    // 2 marks a clip as selected. The mark is set on all clips first and announced once, so the
    // work area sees the complete selection.
    for (int i = 0; i < selected; ++i)
        made[i]->setCheckState(2);
    work->blockSelectChange();

    // There is a current clip only for exactly one selected clip; both none and two give null.
    QCOMPARE(work->currentClip(), selected == 1 ? made.first() : nullptr);
    // A missing settings subject counts as no current block, which passes only when there is no
    // current clip either. The cast gives both sides the one pointer type QCOMPARE needs.
    QCOMPARE(work->settingsSubject() ? work->settingsSubject()->currentBlock() : nullptr,
             static_cast<QTLMediaChunk *>(work->currentClip()));
    QCOMPARE(bar->cutButton()->isEnabled(), edit);
    QCOMPARE(bar->copyButton()->isEnabled(), edit);
    QCOMPARE(bar->deleteButton()->isEnabled(), edit);
    QCOMPARE(bar->cropButton()->isEnabled(), crop);
    QCOMPARE(bar->advancedEditButton()->isEnabled(), advanced);
    QCOMPARE(bar->speedButton()->isEnabled(), speed);
    QCOMPARE(bar->reverseButton()->isEnabled(), speed);
    QCOMPARE(bar->keyframeButton()->isEnabled(), keyframe);
    // These four flags and flag 9 follow the cut, copy and delete buttons; flag 8 is on in every
    // row, even with nothing selected.
    for (int flag : {2, 3, 5, 6})
        QCOMPARE(menu.editState()[flag], edit);
    QVERIFY(menu.editState()[8]);
    QCOMPARE(menu.editState()[9], edit);
    // Flags the selection does not own are written back as they were.
    QCOMPARE(menu.editState()[0], false);
    QCOMPARE(menu.editState()[4], false);
}

// Joins two adjacent clips with a transition bridge, then selects and deselects the bridge to see
// that Delete follows it in both directions.
void TestSelectionRefresh::transitionSelection()
{
    m_fixture = std::make_unique<WorkAreaFixture>(true);
    QMainWorkWgt *work = m_fixture->work.get();
    QMenuController menu;
    work->setMenuController(&menu);
    QTrackItemChunk *track = m_fixture->addTrack();
    QMediaBlockChunk *left = m_fixture->addClip(track, 1, TLMediaVideo, 0, 2 * kSecond, m_numbered);
    // Starts exactly where the left clip ends, at 2 s, so that the bridge has a cut to sit on.
    QMediaBlockChunk *right = m_fixture->addClip(track, 1, TLMediaVideo, 2 * kSecond, 2 * kSecond, m_numbered);
    QTLTransitionManager *transitions = work->timeline()->trackView()->transitionManager();
    QTransitionBridgeChunk *bridge = transitions->createBridge();
    // The bridge gets one half-second transition for each clip, and both are attached before the
    // bridge is added to the manager.
    transitions->attachTransitionToBridge(bridge, transitions->createTransition(left, kSecond / 2, 0, false));
    transitions->attachTransitionToBridge(bridge, transitions->createTransition(right, kSecond / 2, 0, true));
    transitions->addBridge(bridge);
    QGMBaseButton *remove = work->operateToolBar()->deleteButton();

    bridge->setCheckState(2);
    // Bridges report through their own call, not through blockSelectChange().
    work->transSelectChange();
    QVERIFY(remove->isEnabled());
    QVERIFY(menu.editState()[5]);
    // Only the Delete flag belongs to the transition selection.
    QVERIFY(!menu.editState()[2]);

    // The second half proves that the handler also switches Delete off again.
    bridge->setCheckState(0);
    work->transSelectChange();
    QVERIFY(!remove->isEnabled());
    QVERIFY(!menu.editState()[5]);
}

void TestSelectionRefresh::mediaDescriptionRefresh_data()
{
    QTest::addColumn<bool>("described");  // the clip has a description before the refresh
    QTest::addColumn<bool>("inner");      // the clip lies in a combined clip of a 400 x 300 canvas
    QTest::addColumn<bool>("resource");
    QTest::addColumn<double>("fittedHeight"); // the 320 x 180 picture fitted to the canvas; 0: left alone
    // The picture grows by 720 / 180 = 4, to a height of 720.
    QTest::newRow("on a track") << true << false << true << 720.0;
    QTest::newRow("fresh description") << false << false << true << 720.0;
    // Here the width is the limit: 400 / 320 = 1.25 is smaller than 300 / 180 = 1.67, so the
    // height becomes 180 x 1.25 = 225.
    QTest::newRow("inside a combined clip") << true << true << true << 225.0;
    QTest::newRow("no resource") << true << false << false << 0.0;
}

// Refreshes one picture clip and reads the fitted height back from its description. The row
// decides what the clip has beforehand: a description, an owning combined clip, a resource.
void TestSelectionRefresh::mediaDescriptionRefresh()
{
    QFETCH(bool, described);
    QFETCH(bool, inner);
    QFETCH(bool, resource);
    QFETCH(double, fittedHeight);
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    // The 720.0 in the rows rests on this project height.
    QCOMPARE(work->playManager()->mediaFormatInfo().height, 720);
    QTrackItemChunk *track = m_fixture->addTrack();
    const QString picture = m_dir.filePath("picture.png");
    // The samples folder is shared by all rows, so the picture is made again over the old one; -y
    // allows that.
    QVERIFY(samples::make(picture, {"-y", "-f", "lavfi", "-i", "color=c=red:s=320x180", "-frames:v", "1"}));

    QMediaBlockChunk *clip = m_fixture->addClip(track, 3, TLMediaPhoto, 0, 2 * kSecond, picture);
    if (!described)
        clip->setVariantData(QVariant());
    if (inner) {
        // Placed at 3 s, clear of the picture that ends at 2 s on the same track.
        QMediaBlockChunk *combined = m_fixture->addClip(track, 15, TLMediaCombined, 3 * kSecond, 2 * kSecond);
        QBaseMediaSettings *settings = work->mediaDelegate()->mediaSettings(combined);
        QVideoSettingData canvas;
        QVERIFY(settings && settings->videoSetting(canvas, false));
        canvas.extra[0] = 400.0; // the combined clip's canvas
        canvas.extra[1] = 300.0;
        settings->setVideoSetting(canvas, false);
        // The owner is set once its canvas is stored, so the refresh finds 400 x 300.
        clip->setOwnerChunk(combined);
    }
    if (resource) {
        auto *data = new QGMTMPictureData;
        data->setFilePath(picture);
        data->setSize(320, 180);
        auto *controller = new QResourceDataController(data);
        clip->setMediaDataController(controller);
        // The test gives up the controller only after the clip has been handed it.
        controller->release();
    }

    work->blockRefreshMediaData(clip);
    const QVariant after = clip->variantData();
    if (fittedHeight == 0.0) {
        // A refresh would have added the secondary picture record.
        QCOMPARE(after.value<QBaseMediaInfo>().hasVideoData(true), false);
        return;
    }
    // The type is checked first because value() on a variant of another type would quietly give an
    // empty description.
    QCOMPARE(after.userType(), qMetaTypeId<QBaseMediaInfo>());
    QBaseMediaInfo info = after.value<QBaseMediaInfo>();
    QVideoSettingData primary;
    QVERIFY(info.videoData(primary));
    QCOMPARE(primary.source_path, picture);
    QCOMPARE(primary.extra[1], fittedHeight);
}

// Two texts share a track and a third lies on another, so a refresh that stops at the first clip
// or the first track is caught. The video is there to show that other clips are not flagged.
void TestSelectionRefresh::sizeChangeRelayoutsTexts()
{
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    QTrackItemChunk *lower = m_fixture->addTrack();
    QTrackItemChunk *upper = m_fixture->addTrack();
    QList<QMediaBlockChunk *> texts;
    texts << m_fixture->addClip(lower, 4, TLMediaText, 0, 2 * kSecond);
    texts << m_fixture->addClip(lower, 4, TLMediaText, 3 * kSecond, 2 * kSecond);
    texts << m_fixture->addClip(upper, 4, TLMediaText, kSecond, kSecond);
    QMediaBlockChunk *video = m_fixture->addClip(upper, 1, TLMediaVideo, 3 * kSecond, 2 * kSecond, m_numbered);
    m_fixture->updateDuration();
    // The flags must start off, or finding them on later would prove nothing.
    for (QMediaBlockChunk *clip : texts)
        QVERIFY(!textRelayout(work->mediaDelegate()->mediaSettings(clip)));

    // A new project size with the settings: every text lays itself out again.
    QMediaFormatInfo format = work->playManager()->mediaFormatInfo();
    format.width = 640;
    format.height = 480;
    // The play manager has to hold the new size before the work area is told about the change.
    work->playManager()->setMediaFormatInfo(format);
    work->playInfoIsChanged(true);
    for (QMediaBlockChunk *clip : texts)
        QVERIFY(textRelayout(work->mediaDelegate()->mediaSettings(clip)));
    QVERIFY(!textRelayout(work->mediaDelegate()->mediaSettings(video)));

    // Without the resolution flag the texts are left as they are.
    for (QMediaBlockChunk *clip : texts) {
        // The first half left each flag on, so it is cleared by hand; otherwise the last check
        // could not tell an untouched flag from a fresh one.
        QBaseMediaSettings *settings = work->mediaDelegate()->mediaSettings(clip);
        QTextSettingData text;
        QVERIFY(settings->textSetting(text, false));
        text.relayout = false;
        settings->setTextSetting(text, false);
    }
    work->reloadMediaDataOject(false);
    for (QMediaBlockChunk *clip : texts)
        QVERIFY(!textRelayout(work->mediaDelegate()->mediaSettings(clip)));
}

// Only a track that is both shown and unlocked gets its template rewound.
void TestSelectionRefresh::templatesRewound_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("rewound");
    QTest::newRow("shown track") << true << false << true;
    QTest::newRow("hidden track") << false << false << false;
    QTest::newRow("locked track") << true << true << false;
}

// Stores a real engine player in the clip's video setting, lets the work area reseek and reads
// from the player itself whether it moved.
void TestSelectionRefresh::templatesRewound()
{
    QFETCH(bool, visible);
    QFETCH(bool, locked);
    QFETCH(bool, rewound);
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    QTrackItemChunk *track = m_fixture->addTrack();
    QMediaBlockChunk *clip = m_fixture->addClip(track, 5, TLMediaTemplate, 0, 2 * kSecond, m_numbered);
    QBaseMediaSettings *settings = work->mediaDelegate()->mediaSettings(clip);
    QVERIFY(settings);
    QCOMPARE(settings->kind(), 5);

    // The template's picture comes from an engine player on the sample, standing at 2 s.
    vl_handle player = vlPlayerCreate(VL_PLAYER_FILE);
    QVERIFY(player);
    QCOMPARE(vlPlayerOpenFile(player, m_numbered.toUtf8().constData(), 0, 0, 0, 0), 1);
    vlPlayerSeek(player, 2 * kSecond);
    // The seek finishes later, so the time is polled. A picture up to 40000 before 2 s counts as
    // arrived.
    QTRY_VERIFY(shownTime(player) >= 2 * kSecond - 40000);
    QVideoSettingData video;
    QVERIFY(settings->videoSetting(video, false));
    // This is how the work area reaches the player: the handle is put into the record, and the
    // record is stored back.
    video.setSequence(player);
    settings->setVideoSetting(video, false);

    // The track's state has to be set before the reseek, which is the call under test.
    m_fixture->tracks()->setTrackVisible(track, visible);
    m_fixture->tracks()->setTrackLocked(track, locked);
    work->reseekTemplateMedia();
    // A rewind also takes effect after the call returns, so time 0 is polled for; the qint64
    // matches the type of the shown time.
    if (rewound)
        QTRY_COMPARE(shownTime(player), qint64(0));
    else
        QVERIFY(shownTime(player) >= 2 * kSecond - 40000);

    // The settings give their reference back before the player goes.
    video = QVideoSettingData();
    settings->videoSetting(video, false);
    video.setSequence(nullptr);
    settings->setVideoSetting(video, false);
    // Pairs with vlPlayerCreate() and comes last, once the settings no longer hold the handle.
    vlPlayerRelease(player);
}

QTEST_MAIN(TestSelectionRefresh)
#include "tst_selection_refresh.moc"
