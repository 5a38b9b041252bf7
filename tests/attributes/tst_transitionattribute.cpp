// The transition page on a real X display over a real bridge between two picture clips: durations typed in
// each mode as the timeline receives them, the preview frame in the cut over the new length, the mode buttons
// (refused changes, neighbours that take no transitions) and the timeline's undo steps.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttributeTransition.h"
#include "attributes/QMediaDataChanger.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "tests/editor/XSession.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"

#include <QLabel>
#include "tests/support/MotionRowFixture.h"

namespace {

constexpr qint64 S = AttributePanelFixture::kSecond;
// Timeline times are in microseconds, so this factor turns milliseconds into them: 500 * MS is
// half a second.
constexpr qint64 MS = 1000;

} // namespace


// The known wipe and parameters the motion tests below drive.
static motiontest::MotionRowFixture g_motionRows;
// Each test calls build() itself, because the fixture from init() holds no clips yet. Bridge modes
// are plain numbers throughout: 0 without a bridge, 1 overlap, 2 prefix, 3 postfix.
class TestTransitionAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedDuration_data();
    void typedDuration();
    void modeButtonsFollowTheBridge();
    void refusedModeDisablesButtonsUntilRefresh();
    void timelineUndoStepsBack();
    void noBridge();

private:
    // A (0..2 s, red) and B (2..4 s, blue) on one track; a prefix bridge of 500 ms at A's end, shown in the panel.
    void build(bool neighbourTakesTransitions = true);
    // Asks the panel for its bridge at each call instead of keeping the pointer from build(), so a
    // check follows whatever the panel edits at that moment.
    QTransitionBridgeChunk *currentBridge() const;
    void typeDuration(const QTime &time);
    Frame frameAt(qint64 t) const;

    QTemporaryDir m_dir;
    QString m_red, m_blue;
    std::unique_ptr<AttributePanelFixture> m_fx;
    // Declared after m_fx, so it is also destroyed before it when the test object goes without
    // cleanup().
    std::unique_ptr<QAttributeEditor> m_editor;
    // Owned by the editor's page: valid from build() until cleanup() resets the editor.
    QAttributeTransition *m_module = nullptr;
    QMediaBlockChunk *m_a = nullptr, *m_b = nullptr;
    QTLTransitionEventFilter *m_filter = nullptr;
};

void TestTransitionAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_red = m_dir.filePath(QStringLiteral("red.png"));
    m_blue = m_dir.filePath(QStringLiteral("blue.png"));
    // Both stills have the size of the 160 x 120 canvas and share no colour, so a wipe from one
    // clip towards the other shows in the frame data.
    QVERIFY(samples::make(m_red, {"-f", "lavfi", "-i", "color=c=red:s=160x120", "-frames:v", "1"}));
    QVERIFY(samples::make(m_blue, {"-f", "lavfi", "-i", "color=c=blue:s=160x120", "-frames:v", "1"}));
}

void TestTransitionAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
    // The timeline records into the panel's stack, as the work area wires it.
    m_fx->timeline.timeline->trackView()->setUndoManager(&m_fx->undoManager);
    // Belongs to the timeline just created, so it has to be fetched again for each new fixture.
    m_filter = m_fx->timeline.timeline->trackView()->transitionEventFilter();
}

// The editor goes first: it is connected to the timeline and shows a bridge that live in the
// fixture.
void TestTransitionAttribute::cleanup()
{
    m_editor.reset();
    m_fx.reset();
    m_module = nullptr;
}

Frame TestTransitionAttribute::frameAt(qint64 t) const
{
    Frame f;
    // picture() also fills in the width and height, which Frame needs to find a pixel in the
    // packed rows.
    f.data = m_fx->timeline.picture(t, f.width, f.height);
    return f;
}

QTransitionBridgeChunk *TestTransitionAttribute::currentBridge() const
{
    return m_editor->dataChanger()->editBridge();
}

void TestTransitionAttribute::build(bool neighbourTakesTransitions)
{
    QTrackItemChunk *track = m_fx->timeline.addTrack();
    m_a = m_fx->timeline.addVideo(track, m_red, 0, 2 * S, 0, 2 * S);
    m_b = m_fx->timeline.addVideo(track, m_blue, 2 * S, 2 * S, 0, 2 * S);
    // Has to come before the bridge is shown, because the mode buttons take their enabled state
    // from what the neighbour supports.
    if (!neighbourTakesTransitions)
        m_b->transitionController()->setSupportMode(0);

    // A wipe at the end of A, as a project file brings it.
    QBaseMediaInfo wipe;
    wipe.mType = 10;
    wipe.mSubType = 4;
    wipe.mMotionEffectName = QStringLiteral("Test");
    QFileTransitionBridgeChunk *description = m_filter->createFileBridge(m_a, false, 500 * MS, 0);
    QVERIFY(description);
    // The module shows this name as its title, which the check at the end of build() relies on.
    description->setChunkName("Wipe");
    description->setVariantData(QVariant::fromValue(wipe));
    QTransitionBridgeChunk *bridge = m_filter->addBridgeFromFile(description);
    // The description is needed only until the bridge has been made from it, and goes back to the
    // filter that created it.
    m_filter->destroyFileBridge(description);
    QVERIFY(bridge);
    // A bridge need not have a half on both sides, so each one is tested for null before it gets
    // the wipe.
    for (bool left : {true, false})
        if (QTransitionBlockChunk *half = bridge->transitionChunk(left))
            half->setVariantData(QVariant::fromValue(wipe));
    m_fx->timeline.manager->refreshTransitionBridgeData(bridge);
    // Drops whatever the setup recorded, so that the step counts and indexes in the tests start
    // from zero.
    m_fx->stack.clear();

    m_editor = std::make_unique<QAttributeEditor>();
    m_editor->transBridgeObserver()->connectTimeline(m_fx->timeline.timeline.get());
    m_editor->move(400, 50);
    m_editor->resize(320, 600);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    // A widget gets the keyboard focus only in the active window, and the duration edits wait for
    // that focus.
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_editor->setEditBridge(bridge);
    auto *panel = qobject_cast<QTransitionSetWgt *>(m_editor->page(QAB::TransitionAttribute));
    QVERIFY(panel);
    m_module = panel->transitionModule();
    QVERIFY(m_module->isVisible());
    QCOMPARE(m_module->title(), QStringLiteral("Wipe"));
    QCOMPARE(m_module->modeControl()->mode(), 2);
}

// Puts the time into the focused box, as typing it does.
void TestTransitionAttribute::typeDuration(const QTime &time)
{
    QGMDateTimeEdit *edit = m_module->durationControl()->timeEdit();
    edit->setFocus();
    QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    edit->setTime(time);
    // Moving the focus away ends the edit, and the finished edit is what the undo stack counts as
    // one step.
    m_editor->setFocus();
}

void TestTransitionAttribute::typedDuration_data()
{
    QTest::addColumn<bool>("overlap");
    QTest::addColumn<int>("typedMs");
    QTest::addColumn<int>("shownMs");
    QTest::addColumn<qint64>("bridgeUs");
    QTest::newRow("prefix keeps an odd millisecond") << false << 1001 << 1001 << qint64(1001000);
    // In overlap mode the length is split evenly between the clips: 1001 ms becomes 1002 ms, which
    // is 501 ms or 501000 microseconds a side.
    QTest::newRow("overlap rounds up to even") << true << 1001 << 1002 << qint64(1002000);
    QTest::newRow("overlap even as typed") << true << 800 << 800 << qint64(800000);
}

void TestTransitionAttribute::typedDuration()
{
    QFETCH(bool, overlap);
    QFETCH(int, typedMs);
    QFETCH(int, shownMs);
    QFETCH(qint64, bridgeUs);
    build();
    // The 500 ms bridge covers 1.5 s to 2 s, so at 1.2 s the frame still shows clip A alone.
    const Frame plain = frameAt(1200 * MS);
    if (overlap) {
        QTest::mouseClick(m_module->modeControl()->overlapButton(), Qt::LeftButton);
        QCOMPARE(currentBridge()->sideState(false), 1);
        QCOMPARE(m_module->modeControl()->mode(), 1);
    }
    // Every duration the timeline receives, as it arrives.
    QList<qint64> received;
    // Connected after the mode click, so the list holds only durations that come from the typing
    // below.
    connect(m_fx->timeline.timeline->trackView()->transitionManager(), &QTLTransitionManager::emitBridgeDurtionChange,
            this, [&received](QTransitionBridgeChunk *b) { received << b->duration(); });
    // Typed key by key: the seconds, then the milliseconds.
    QGMDateTimeEdit *edit = m_module->durationControl()->timeEdit();
    edit->setFocus();
    QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    edit->setSelectedSection(QDateTimeEdit::SecondSection);
    // Zero padding fills the whole section: 1001 ms is typed as "01" and then "001", 800 ms as
    // "00" and then "800".
    QTest::keyClicks(edit, QStringLiteral("%1").arg(typedMs / 1000, 2, 10, QLatin1Char('0')));
    edit->setSelectedSection(QDateTimeEdit::MSecSection);
    QTest::keyClicks(edit, QStringLiteral("%1").arg(typedMs % 1000, 3, 10, QLatin1Char('0')));
    QTest::keyClick(edit, Qt::Key_Return);
    m_editor->setFocus();
    QCOMPARE(edit->time(), QTime(0, 0, 0).addMSecs(shownMs));
    QCOMPARE(currentBridge()->duration(), bridgeUs);
    QVERIFY(!received.isEmpty());
    // Keys may send intermediate durations too, so only the last one has to be the final length.
    QCOMPARE(received.last(), bridgeUs);
    if (overlap) {
        // An odd millisecond never reaches the timeline: each side gets a whole half.
        for (qint64 us : received)
            QCOMPARE(us % 2000, qint64(0));
    }
    if (overlap) {
        QCOMPARE(currentBridge()->transitionChunk(true)->duration(), bridgeUs / 2);
        QCOMPARE(currentBridge()->transitionChunk(false)->duration(), bridgeUs / 2);
    } else {
        // The exit wipe now starts before 1.2 s: the frame there is no longer plain red.
        const Frame cut = frameAt(1200 * MS);
        cut.save(QStringLiteral("transition_prefix_1001ms.png"));
        QVERIFY(cut.data != plain.data);
        // A bridge of 1001 ms ending at 2 s starts at 0.999 s, so 0.9 s lies outside it and must
        // look as before.
        QCOMPARE(frameAt(900 * MS).data, plain.data);
    }
    // A duration shown because the bridge changed is not written back.
    const qint64 before = currentBridge()->duration();
    // 300 ms differs from every length in the data rows, so a write back to the bridge would show
    // in the next check.
    m_module->sourceChangeTime(300 * MS);
    QCOMPARE(currentBridge()->duration(), before);
}

void TestTransitionAttribute::modeButtonsFollowTheBridge()
{
    // The first round has a neighbour that takes transitions, the second one that takes none,
    // which leaves only the current prefix mode.
    for (bool takes : {true, false}) {
        build(takes);
        QTransModeCtrl *mode = m_module->modeControl();
        QVERIFY(mode->prefixButton()->isChecked());
        // The button of the current mode is checked but disabled, so it cannot be clicked a second
        // time.
        QVERIFY(!mode->prefixButton()->isEnabled());
        QCOMPARE(mode->overlapButton()->isEnabled(), takes);
        QCOMPARE(mode->postfixButton()->isEnabled(), takes);
        QVERIFY(!mode->overlapButton()->isChecked() && !mode->postfixButton()->isChecked());
        // Left to right: prefix, overlap, postfix.
        QVERIFY(mode->prefixButton()->x() < mode->overlapButton()->x());
        QVERIFY(mode->overlapButton()->x() < mode->postfixButton()->x());
        if (takes) {
            QDir().mkpath(QStringLiteral(CB_BINARY_DIR "/test-output"));
            m_module->grab().save(QStringLiteral(CB_BINARY_DIR "/test-output/transition_module.png"));
            QTest::mouseClick(mode->postfixButton(), Qt::LeftButton);
            QCOMPARE(currentBridge()->sideState(false), 3);
            QVERIFY(mode->postfixButton()->isChecked() && !mode->postfixButton()->isEnabled());
            QVERIFY(mode->prefixButton()->isEnabled() && mode->overlapButton()->isEnabled());
        }
        // build() needs an empty fixture for the next round. After the last round the new one is
        // left for Qt Test's own cleanup() call.
        cleanup();
        init();
    }
}

void TestTransitionAttribute::refusedModeDisablesButtonsUntilRefresh()
{
    build();
    // The prefix button is disabled in prefix mode and would ignore a click, so the test emits the
    // control's signal itself.
    QTransModeCtrl *mode = m_module->modeControl();
    // The timeline refuses a change to the mode the bridge already has.
    emit mode->emitClickModeChange(2);
    QCOMPARE(mode->mode(), 2);
    QVERIFY(mode->prefixButton()->isChecked());
    for (QGMBaseButton *b : {mode->prefixButton(), mode->overlapButton(), mode->postfixButton()})
        QVERIFY(!b->isEnabled());
    QCOMPARE(m_fx->stack.count(), 0);
    // The next refresh asks the timeline again.
    QTransitionBridgeChunk *bridge = currentBridge();
    // The bridge pointer is read before this call, since the panel has none to give afterwards.
    m_editor->setEditBridge(nullptr);
    m_editor->setEditBridge(bridge);
    QVERIFY(mode->overlapButton()->isEnabled() && mode->postfixButton()->isEnabled());
}

void TestTransitionAttribute::timelineUndoStepsBack()
{
    build();
    QTest::mouseClick(m_module->modeControl()->overlapButton(), Qt::LeftButton);
    typeDuration(QTime(0, 0, 1));
    QCOMPARE(currentBridge()->duration(), S);
    // The mode change and the new duration are separate steps, so one undo takes back the length
    // and leaves the overlap mode.
    QCOMPARE(m_fx->stack.count(), 2);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("change Brigde Mode TM_Overlap"));
    QCOMPARE(m_fx->stack.text(1), QStringLiteral("change Brigde Duration"));

    m_fx->stack.undo();
    QCOMPARE(currentBridge()->sideState(false), 1);
    QVERIFY(currentBridge()->duration() != S);
    QCOMPARE(m_module->durationControl()->timeEdit()->time(), microsecondsToTime(currentBridge()->duration()));
    m_fx->stack.undo();
    // Looks in the manager's own list instead of the panel. Requiring exactly one child also shows
    // that the undo left no second bridge behind.
    QTransitionBridgeChunk *bridge = m_filter->transitionManager()->bridgeNode()->childCount() == 1
        ? static_cast<QTransitionBridgeChunk *>(m_filter->transitionManager()->bridgeNode()->child(0))
        : nullptr;
    QVERIFY(bridge);
    QCOMPARE(bridge->sideState(false), 2);
    QCOMPARE(bridge->duration(), 500 * MS);
    // Both redos are checked through the same pointer, so they have to change this bridge object
    // in place.
    m_fx->stack.redo();
    m_fx->stack.redo();
    QCOMPARE(bridge->sideState(false), 1);
    QCOMPARE(bridge->duration(), S);
}

void TestTransitionAttribute::noBridge()
{
    build();
    m_editor->setEditBridge(nullptr);
    // The page is off; refreshed by hand it shows what a missing bridge gives.
    m_module->mediaAttributeRefresh();
    QCOMPARE(m_module->title(), QStringLiteral("Transition"));
    QCOMPARE(m_module->durationControl()->timeEdit()->time(), QTime(0, 0, 0));
    QCOMPARE(m_module->modeControl()->mode(), 0);
    QTransModeCtrl *mode = m_module->modeControl();
    for (QGMBaseButton *b : {mode->prefixButton(), mode->overlapButton(), mode->postfixButton()}) {
        QVERIFY(!b->isChecked());
        QVERIFY(!b->isEnabled());
    }
    // With no bridge to change, even a finished edit must leave the undo stack empty.
    typeDuration(QTime(0, 0, 2));
    QCOMPARE(m_fx->stack.count(), 0);
}

int main(int argc, char **argv)
{
    // Declared before the application, so the display is there when Qt connects to it and is taken
    // down only after the application has gone.
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // Qt picks its platform plugin while QApplication is constructed, so a later setting would
    // have no effect.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Created after the application and so destroyed before it, as the widgets it may hold need a
    // living QApplication.
    TestTransitionAttribute test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_transitionattribute.moc"
