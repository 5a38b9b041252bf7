// The attribute editor over real clips of each kind: the pages it offers, the page it opens on, the
// keyframe mode, and how it relays changes between its pages and the other views of a clip.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QAttributeTabWidget.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "widgets/QGMSpinBox.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Drives an attribute editor from outside and compares what it offers, shows and emits with
// expected values. A fixture rebuilt for every test and data row holds the timeline, the subject
// that announces the selection and a canvas that records the calls it gets. Most tests attach the
// editor to the subject and then select a clip there, while others hand the clip, bridge, head or
// tail, or a bare page set straight to the editor. Pages are bits of one mask, and the page last
// chosen is remembered under the whole mask. Attaching must come before selecting, and checks of
// visibility need the editor window shown first.
Q_DECLARE_METATYPE(QAB::attributeFlags)

class TestAttributeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesOfClipKinds_data();
    void pagesOfClipKinds();
    void rememberedPagePerSet();
    void pageButtonShowsItsPage();
    void nothingSelectedShowsTheHint();
    void clipWithoutSettingsChangesNothing();
    void keyframeModeOnlyOnAnimationPage();
    void keyframesOffMovesToPreferredPage_data();
    void keyframesOffMovesToPreferredPage();
    void keyframesComingAndGoingKeepTheTyping();
    void motionPageFollowsTheObserver();
    void bridgeAndHeadTailPages();
    void otherViewsChangeReachesRowsWithoutWriteBack();
    void panelEditReachesOtherViewsOnly();
    void twoEditorsStayIndependent();
    void grabPicturePage();

private:
    // The default page suits still pictures; the result is null when that page has no panel of the
    // picture class.
    QAttributeTransform *transformOf(QAttributeEditor &editor, int page = QAB::ImageAttribute) const;

    // Lives as long as the test object, so the one generated picture serves all tests; the folder
    // is deleted with it.
    QTemporaryDir m_dir;
    QString m_picture;
    std::unique_ptr<AttributePanelFixture> m_fx;
    // Comes from the fixture's timeline, so it is only good between init() and cleanup() and is
    // fetched again with each new fixture.
    QTrackItemChunk *m_track = nullptr;
};

// Runs once before the tests. A failed check here makes Qt Test skip them all, which is wanted
// because their clips are built on this picture.
void TestAttributeEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_picture = m_dir.filePath(QStringLiteral("red.png"));
    // One red frame of 80 by 60. Clips of every kind point at this file, video and sound included,
    // since the tests look at pages and settings and not at decoded media. Tests that pass 80 and
    // 60 to addClip() repeat this size.
    QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "color=c=red:s=80x60", "-frames:v", "1"}));
}

// Qt Test calls this before each test function and again before each data row, so no selection,
// recorded call or keyframe carries over from one row to the next.
void TestAttributeEditor::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
    m_track = m_fx->timeline.addTrack();
}

// Runs after the test function has returned, also when a check failed. The editors are locals of
// those functions, so they are gone before the subject and the clips they were attached to.
void TestAttributeEditor::cleanup()
{
    m_fx.reset();
}

// qobject_cast gives null both for a null page and for a panel of another class, so callers get
// one null for either case.
QAttributeTransform *TestAttributeEditor::transformOf(QAttributeEditor &editor, int page) const
{
    auto *panel = qobject_cast<QImageWaterSetWgt *>(editor.page(page));
    return panel ? panel->transformModule() : nullptr;
}

void TestAttributeEditor::pagesOfClipKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("extra");
    // A mask of page bits: 1 | 4 | 16 is 21 and must equal the whole enabled set, so an extra page
    // fails the row just as a lacking one does.
    QTest::addColumn<int>("pages");
    // A single bit out of the mask, or 0 when nothing is offered.
    QTest::addColumn<int>("opened");

    QTest::newRow("video with sound") << 1 << int(TLMediaVideo) << true << QString() << (1 | 4 | 16) << 1;
    QTest::newRow("still image") << 3 << int(TLMediaPhoto) << false << QString() << (2 | 16) << 2;
    QTest::newRow("tool media") << 13 << int(TLMediaPhoto) << false << QString() << 256 << 256;
    QTest::newRow("picture filter") << 12 << int(TLMediaPhoto) << false << QString() << 1024 << 1024;
    QTest::newRow("text") << 4 << int(TLMediaText) << false << QString() << 8 << 8;
    QTest::newRow("sound") << 2 << int(TLMediaAudio) << false << QString() << 4 << 4;
    QTest::newRow("combined") << 15 << int(TLMediaCombined) << false << QString() << 8192 << 8192;
    // The keyframe does two things here: it adds bit 512 and makes that page the one opened, where
    // the row above opens on 8192.
    QTest::newRow("combined with keyframe") << 15 << int(TLMediaCombined) << false << QStringLiteral("keyframe")
                                            << (8192 | 512) << 512;
    QTest::newRow("motions of both kinds") << 3 << int(TLMediaPhoto) << false << QStringLiteral("motions")
                                           << (2 | 16 | 64 | 16384) << 2;
    // A picture also gains bit 512 from a keyframe but still opens on 2, so offering the animation
    // page does not by itself choose it.
    QTest::newRow("image with keyframe") << 3 << int(TLMediaPhoto) << false << QStringLiteral("keyframe")
                                         << (2 | 16 | 512) << 2;
    // The same picture that offers 2 | 16 on its own offers nothing once it has a linked source.
    QTest::newRow("linked copy") << 3 << int(TLMediaPhoto) << false << QStringLiteral("linked") << 0 << 0;
}

void TestAttributeEditor::pagesOfClipKinds()
{
    QFETCH(int, kind);
    QFETCH(int, mediaType);
    QFETCH(bool, sound);
    QFETCH(QString, extra);
    QFETCH(int, pages);
    QFETCH(int, opened);

    QMediaBlockChunk *clip = m_fx->addClip(m_track, kind, mediaType, 0, m_picture, sound);
    QVERIFY(clip->mediaSettings());
    // Declared outside the branch so that the linked source lives through all the checks, and
    // before the editor so that it is destroyed after it.
    std::unique_ptr<QMediaBlockChunk> source;
    if (extra == QLatin1String("motions")) {
        AttributePanelFixture::addMotion(clip, true);
        AttributePanelFixture::addMotion(clip, false);
    } else if (extra == QLatin1String("keyframe")) {
        auto *keyframe = new QKeyframeChunk;
        clip->keyframeController()->appendKeyframe(keyframe);
        keyframe->setCheckState(2); // the active keyframe item
    } else if (extra == QLatin1String("linked")) {
        source = std::make_unique<QMediaBlockChunk>();
        clip->setLinkedSourceChunk(source.get());
    }

    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    // The extras are already on the clip at this point, and the editor is attached before the
    // selection, so the single selection below has to deliver the complete page set.
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);

    QCOMPARE(int(editor.enabledPages()), pages);
    // The remembered page is looked up by mask, so the linked row asks for the empty mask and
    // expects 0.
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), opened);
    QCOMPARE(editor.tabWidget()->isVisible(), pages != 0);
    // Exactly the buttons of offered pages show; the built picture pages open checked.
    for (QAttibuteTabButton *button : editor.tabButtons())
        QCOMPARE(button->isVisibleTo(&editor), bool(pages & button->attributeType()));
    // page() may be null for a page that is offered but has no panel; such rows are checked by the
    // remembered page alone.
    if (editor.page(opened)) {
        QCOMPARE(int(editor.currentEditType()), opened);
        QVERIFY(editor.page(opened)->isVisible());
    }
    // Two rows carry a keyframe, but only the combined clip opens on 512, so only that one may
    // switch the subject to keyframe mode.
    QCOMPARE(m_fx->subject.isKeyframeMode(), opened == 512);
    // The source dies when this function returns while the clip stays on the timeline until
    // cleanup(), so the link is cut first to leave no dangling pointer in the clip.
    if (extra == QLatin1String("linked"))
        clip->setLinkedSourceChunk(nullptr);
}

void TestAttributeEditor::rememberedPagePerSet()
{
    // The two video clips share the mask 21, while the picture has 18. That lets the test tell a
    // choice kept per page set from one kept per clip or for the whole editor.
    QMediaBlockChunk *first = m_fx->addClip(m_track, 1, TLMediaVideo, 0, m_picture, true);
    QMediaBlockChunk *second = m_fx->addClip(m_track, 1, TLMediaVideo, 3 * AttributePanelFixture::kSecond, m_picture, true);
    QMediaBlockChunk *picture = m_fx->addClip(m_track, 3, TLMediaPhoto, 6 * AttributePanelFixture::kSecond, m_picture);

    QAttributeEditor editor;
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(first);
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), 1);
    QCOMPARE(int(editor.currentEditType()), 1);

    // The user picks the colour page of a video clip with sound.
    editor.setCurrtEditType(QAB::ColorAttribute);
    m_fx->subject.setCurrentBlock(picture);
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), 2); // another set keeps its own choice
    QCOMPARE(int(editor.currentEditType()), 2);
    // This clip has not been selected before, so it can open on 16 only because the first clip
    // left that choice under the same mask.
    m_fx->subject.setCurrentBlock(second);
    QCOMPARE(int(editor.enabledPages()), 1 | 4 | 16);
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), 16);
    QVERIFY(!editor.page(QAB::VideoAttribute)->isVisible()); // the colour page has no panel yet: nothing shows
}

void TestAttributeEditor::pageButtonShowsItsPage()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 1, TLMediaVideo, 0, m_picture, true);
    QAttributeEditor editor;
    // The geometry check at the end depends on this size: 1 pixel at the left plus a width of 319
    // makes 320, and 600 less the 39 above and 1 below leaves a page 560 high.
    editor.resize(320, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    // Leaves the Video page first; it opens by default, so without this step the click would prove
    // nothing.
    editor.setCurrtEditType(QAB::ColorAttribute);
    QVERIFY(!editor.page(QAB::VideoAttribute)->isVisible());

    QAttibuteTabButton *video = nullptr;
    for (QAttibuteTabButton *button : editor.tabButtons()) {
        if (button->attributeType() == QAB::VideoAttribute)
            video = button;
    }
    // Stops the test here if no button has that type, before the pointer is used.
    QVERIFY(video);
    QCOMPARE(video->text(), QStringLiteral("Video"));
    QTest::mouseClick(video, Qt::LeftButton);
    QVERIFY(video->isChecked());
    QVERIFY(editor.page(QAB::VideoAttribute)->isVisible());
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), 1);
    // The page sits under the strip, as wide as it.
    QCOMPARE(editor.page(QAB::VideoAttribute)->geometry(), QRect(1, 39, 319, 600 - 39 - 1));
}

void TestAttributeEditor::nothingSelectedShowsTheHint()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture);
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    // Shows that the strip was visible beforehand, so finding it hidden after the selection is
    // cleared means something.
    QVERIFY(editor.tabWidget()->isVisible());

    // Clearing the selection empties the mask, hides the strip and every page, and brings up the
    // hint in their place.
    m_fx->subject.setCurrentBlock(nullptr);
    QVERIFY(!editor.tabWidget()->isVisible());
    QCOMPARE(int(editor.enabledPages()), 0);
    QVERIFY(editor.hintLabel()->isVisible());
    QCOMPARE(editor.hintLabel()->text(), QStringLiteral("Click a track on the timeline or \ncanvas to edit."));
    for (QAttibuteTabButton *button : editor.tabButtons())
        QVERIFY(!button->page()->isVisible());
}

void TestAttributeEditor::clipWithoutSettingsChangesNothing()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 1, TLMediaVideo, 0, m_picture, true);
    // Gets a media type but no settings. It is declared before the editor so that it outlives it.
    QMediaBlockChunk bare;
    bare.setMediaType(TLMediaVideo);
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    editor.setEditBlock(clip);
    QVERIFY(editor.page(QAB::VideoAttribute)->isVisible());

    // Unlike an empty selection, a clip without settings is passed over: the mask stays 21 and the
    // page of the earlier clip stays on show.
    editor.setEditBlock(&bare);
    QCOMPARE(int(editor.enabledPages()), 1 | 4 | 16);
    QVERIFY(editor.tabWidget()->isVisible());
    QVERIFY(editor.page(QAB::VideoAttribute)->isVisible());
}

void TestAttributeEditor::keyframeModeOnlyOnAnimationPage()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture);
    QAttributeEditor editor;
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    // Drops whatever the selection itself recorded, so the counts below start at zero.
    m_fx->canvas.calls.clear();

    // The clip has no keyframe, yet choosing the page is enough to enter the mode. The subject
    // then tells the canvas once, recorded as "geometry".
    editor.setCurrtEditType(QAB::KeyframeAttribute);
    QVERIFY(m_fx->subject.isKeyframeMode());
    QCOMPARE(m_fx->canvas.calls, QStringList{QStringLiteral("geometry")});
    editor.setCurrtEditType(QAB::KeyframeAttribute); // already in keyframe mode: nobody is told again
    QCOMPARE(m_fx->canvas.calls.size(), 1);
    // Leaving the page ends the mode and is the second call. Going on from colour to image below
    // changes no mode, so the count stays at 2.
    editor.setCurrtEditType(QAB::ColorAttribute);
    QVERIFY(!m_fx->subject.isKeyframeMode());
    QCOMPARE(m_fx->canvas.calls.size(), 2);
    editor.setCurrtEditType(QAB::ImageAttribute);
    QCOMPARE(m_fx->canvas.calls.size(), 2);
}

// The masks go straight into the editor, so they may combine pages that no clip kind in this test
// offers together. Each row holds lower-ranked pages beside its target to show which one wins.
void TestAttributeEditor::keyframesOffMovesToPreferredPage_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("target");
    QTest::newRow("filter first") << (1024 | 8 | 16 | 512) << 1024;
    QTest::newRow("then text") << (8 | 4096 | 512) << 8;
    QTest::newRow("then template") << (8192 | 512) << 8192;
    // The image page is offered too, but the fallback is colour, not the page a picture normally
    // opens on.
    QTest::newRow("else colour") << (2 | 16 | 512) << 16;
}

void TestAttributeEditor::keyframesOffMovesToPreferredPage()
{
    QFETCH(int, pages);
    QFETCH(int, target);
    QAttributeEditor editor;
    editor.setAttributeEnable(QAB::attributeFlags(pages));
    editor.setCurrtEditType(QAB::KeyframeAttribute);

    // For the first row 1560 loses 512 and becomes 1048. The page is then read under this new
    // mask, so the move has to be stored there and not under the old one.
    editor.changeKeyframeEnable(false);
    QCOMPARE(int(editor.enabledPages()), pages & ~512);
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), target);

    // Turning keyframes on keeps the page on show and offers the animation page again.
    editor.changeKeyframeEnable(true);
    QCOMPARE(int(editor.enabledPages()), pages);
}

void TestAttributeEditor::keyframesComingAndGoingKeepTheTyping()
{
    // The play head reaches a keyframe and leaves it while the user types the Video page's Scale: the page stays
    // and the keys stay in the box.
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 1, TLMediaVideo, 0, m_picture, true);
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    // Waits for the window to be active, not merely exposed, because keyboard focus is only given
    // in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    editor.setCurrtEditType(QAB::VideoAttribute);
    // Searching the children works whatever class the Video panel has, while transformOf() needs
    // the picture panel.
    auto *transform = editor.page(QAB::VideoAttribute)->findChild<QAttributeTransform *>();
    QVERIFY(transform);
    QGMDoubleSpinBoxEx *scale = transform->scaleControl()->spinBox();
    scale->setFocus();
    QTRY_VERIFY(scale->hasFocus());
    // Selects the shown number so that the first key replaces it instead of being added to it.
    scale->selectAll();
    // Keys go where the keyboard is, as a user's do.
    auto type = [](const char *keys) {
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClicks(focus, keys);
    };
    // The three keys 2, 0 and 0 are split by the keyframe switches. They add up to 200 only if
    // neither switch rewrites the text, selects it again or takes the focus away.
    type("2");
    editor.changeKeyframeEnable(true);
    type("0");
    editor.changeKeyframeEnable(false);
    type("0");
    QCOMPARE(int(editor.currentEditType()), int(QAB::VideoAttribute));
    QVERIFY(editor.page(QAB::VideoAttribute)->isVisible());
    // The cast gives both sides the same pointer type, as the QCOMPARE template expects.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(scale));
    QCOMPARE(scale->value(), 200.0);
}

void TestAttributeEditor::motionPageFollowsTheObserver()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture);
    QAttributeEditor editor;
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    QCOMPARE(int(editor.enabledPages()), 2 | 16);

    // Adds bit 64 to the current mask, so 18 becomes 82, without a new selection.
    emit editor.motionsChunkObserver()->emitMotionEnable(true);
    QCOMPARE(int(editor.enabledPages()), 2 | 16 | 64);
    QCOMPARE(int(editor.currentEditType()), 2); // the checked page stays
    // This signal chooses the motion page, which merely offering it did not do.
    emit editor.motionsChunkObserver()->emitPressMotionChunk(clip);
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), 64);
    // Off while the motion page is chosen: the colour page takes its place.
    emit editor.motionsChunkObserver()->emitMotionEnable(false);
    QCOMPARE(int(editor.enabledPages()), 2 | 16);
    QCOMPARE(int(editor.rememberedPage(editor.enabledPages())), 16);
}

void TestAttributeEditor::bridgeAndHeadTailPages()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture);
    // Both chunks are declared before the editor, so they are still alive while it is being
    // destroyed.
    QTransitionBridgeChunk bridge;
    QEffectHeadTailChunk opening;
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    // Starts from a picture's pages, so the bridge has to replace the mask 18 with 128 and not add
    // to it.
    editor.setEditBlock(clip);

    editor.setEditBridge(&bridge);
    QCOMPARE(editor.dataChanger()->editBridge(), &bridge);
    QCOMPARE(int(editor.enabledPages()), 128);
    QVERIFY(editor.tabWidget()->isVisible());
    // The bridge page is the one on offer here, so clearing the bridge empties the mask and hides
    // the strip.
    editor.setEditBridge(nullptr);
    QCOMPARE(int(editor.enabledPages()), 0);
    QVERIFY(!editor.tabWidget()->isVisible());

    editor.setEditHeadTail(&opening);
    QCOMPARE(int(editor.enabledPages()), 2048);
    // Clearing the bridge while another kind of page is offered leaves that page alone.
    editor.setEditBridge(nullptr);
    QCOMPARE(int(editor.enabledPages()), 2048);
    QVERIFY(editor.tabWidget()->isVisible());
    editor.setEditHeadTail(nullptr);
    QCOMPARE(int(editor.enabledPages()), 0);
}

void TestAttributeEditor::otherViewsChangeReachesRowsWithoutWriteBack()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture, false, 0.5, 0.5, 80, 60);
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    QAttributeTransform *transform = transformOf(editor);
    QVERIFY(transform);
    // Recording and spying start after the selection, so loading the clip into the rows cannot be
    // counted as a write.
    m_fx->canvas.calls.clear();
    QSignalSpy written(editor.dataChanger(), &QMediaDataChanger::emitSettingChangedRefresh);
    QSignalSpy relayed(&editor, &QAttributeEditor::emitSettingChangedRefresh);

    // The canvas drags the clip 16 pixels right and turns it, then tells the subject.
    QVideoSettingData v = m_fx->video(clip);
    // Position is stored as a share of the canvas width and shown in pixels: 0.1 appears as 16 in
    // the box, which makes the canvas 160 wide.
    v.xpos = 0.1;
    v.angle = 30;
    clip->mediaSettings()->setVideoSetting(v);
    // Position and angle are announced separately, and the canvas names itself as sender so that
    // the subject can leave it out.
    m_fx->subject.notifyGeometryChanged(&m_fx->canvas);
    m_fx->subject.notifyRotateChanged(&m_fx->canvas);

    QCOMPARE(transform->pointControl()->xSpinBox()->value(), 16.0);
    QCOMPARE(transform->rotateControl()->value(), 30);
    QCOMPARE(written.count(), 0); // shown, not written back
    QCOMPARE(relayed.count(), 0);
    // Writing the box value back would pass the position through pixels and could alter it; the
    // stored share has to stay exactly as the canvas set it.
    QCOMPARE(m_fx->video(clip).xpos, 0.1);
    QVERIFY(m_fx->canvas.calls.isEmpty()); // the sender is not told about its own change
}

void TestAttributeEditor::panelEditReachesOtherViewsOnly()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture, false, 0.5, 0.5, 80, 60);
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    m_fx->canvas.calls.clear();
    QAttributeTransform *transform = transformOf(editor);
    // Counts geometry news arriving at the editor from the subject, which must stay at zero for an
    // edit the editor made itself.
    QSignalSpy ownGeometry(editor.dataChanger(), &QMediaDataChanger::emitUpdataGeometry);
    QSignalSpy relayed(&editor, &QAttributeEditor::emitSettingChangedRefresh);

    QGMDoubleSpinBox *x = transform->pointControl()->xSpinBox();
    x->setFocus();
    QTRY_VERIFY(x->hasFocus());
    // Replaces the old number, so the stored position comes from 8 alone; Return then commits it.
    // Key and Return together must end in a single write, as the last check counts.
    x->selectAll();
    QTest::keyClicks(x, "8");
    QTest::keyClick(x, Qt::Key_Return);

    // The way back from pixels to a share of the canvas: the 8 typed is divided by the canvas
    // width.
    QCOMPARE(m_fx->video(clip).xpos, 8.0 / AttributePanelFixture::kCanvasW);
    QCOMPARE(m_fx->canvas.calls, QStringList{QStringLiteral("geometry")});
    QCOMPARE(ownGeometry.count(), 0); // the editor is not told about its own edit
    QCOMPARE(relayed.count(), 1);     // one write, relayed for the preview refresh
}

// Neither editor is attached to the subject, which has a single current clip. Each is given its
// own clip directly, so anything passing between them would have to come from shared state inside
// the editors.
void TestAttributeEditor::twoEditorsStayIndependent()
{
    QMediaBlockChunk *a = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture, false, 0.5, 0.5, 80, 60);
    QMediaBlockChunk *b = m_fx->addClip(m_track, 3, TLMediaPhoto, 3 * AttributePanelFixture::kSecond, m_picture,
                                        false, 0.5, 0.5, 80, 60);
    QAttributeEditor first;
    QAttributeEditor second;
    first.resize(320, 600);
    second.resize(320, 600);
    first.show();
    second.show();
    first.setEditBlock(a);
    second.setEditBlock(b);
    QVERIFY(first.dataChanger() != second.dataChanger());

    QGMSpinBox *rotate = transformOf(first)->rotateControl()->spinBox();
    rotate->setFocus();
    // Focus arrives only once the window system has activated the window, so this polls instead of
    // checking once.
    QTRY_VERIFY(rotate->hasFocus());
    rotate->selectAll();
    QTest::keyClicks(rotate, "45");
    QTest::keyClick(rotate, Qt::Key_Return);

    QCOMPARE(m_fx->video(a).angle, 45);
    QCOMPARE(m_fx->video(b).angle, 0);
    QCOMPARE(transformOf(second)->rotateControl()->value(), 0);
    // Looks past the row to the data held by the controller, where a shared value would show up
    // even if the second editor had not redrawn it.
    QCOMPARE(transformOf(second)->transformController()->currentData().rotate, 0);
}

void TestAttributeEditor::grabPicturePage()
{
    QMediaBlockChunk *clip = m_fx->addClip(m_track, 3, TLMediaPhoto, 0, m_picture, false, 0.5, 0.5, 80, 60);
    QVideoSettingData v = m_fx->video(clip);
    // Settings go in before the selection, so the rows must pick them up while loading. The alpha
    // of 128 is about half and shows as 50 in the opacity row.
    v.angle = 90;
    v.alpha = 128;
    clip->mediaSettings()->setVideoSetting(v);
    QAttributeEditor editor;
    editor.resize(320, 480);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    m_fx->attach(&editor);
    m_fx->subject.setCurrentBlock(clip);
    // Lets pending layout and paint events run, so the picture shows the page in its final state.
    QApplication::processEvents();

    const QImage image = editor.grab().toImage();
    // CB_BINARY_DIR has to be a string literal macro, because it is joined to the next literal at
    // compile time.
    const QString dir = QStringLiteral(CB_BINARY_DIR "/test-output");
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + QStringLiteral("/attributeeditor_picture.png")));
    QAttributeTransform *transform = transformOf(editor);
    QCOMPARE(transform->rotateControl()->value(), 90);
    QCOMPARE(transform->opacityControl()->value(), 50);
    // The rotated row offers its reset; the unchanged position does not.
    QVERIFY(transform->rotateControl()->resetButton()->isVisible());
    QVERIFY(!transform->pointControl()->resetButton()->isVisible());
    // Strip colour at the top, page colour below it, panel colour at the left border line.
    QCOMPARE(image.pixelColor(2, 2), QColor(40, 40, 40));
    // The page starts at x 1, so column 0 belongs to the editor itself, and y 200 lies well below
    // the strip.
    QCOMPARE(image.pixelColor(0, 200), QColor(24, 24, 24));
}

// Creates the application object that widgets need and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAttributeEditor)
#include "tst_attributeeditor.moc"
