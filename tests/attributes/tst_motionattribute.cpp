// The motion pages on a real X display over picture clips carrying wipe motions: which items each page lists,
// the timing rows against the items' motion records, the commands of typed times, loops and resets with undo
// and redo, and the delete button, which rebuilds the page while its own click is still running.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttrubuteMotion.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QMotionInfoUndoCommans.h"
#include "engine/QMotionSettings.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "tests/editor/XSession.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"
#include "tests/support/MotionRowFixture.h"

namespace {

constexpr qint64 S = AttributePanelFixture::kSecond;
// A millisecond in the microseconds that the motion records use: 700 * MS shows as 0.700 s in a
// time box.
constexpr qint64 MS = 1000;

// Destroys what deleteLater() has queued, for all objects at once. Replaced modules are removed
// that way and a test function does not return to the event loop, so tests call this before they
// rely on the old modules being gone.
void settleDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace


// The known wipe and parameters the motion tests below drive.
static motiontest::MotionRowFixture g_motionRows;
// build() makes the clip, its motions and the editor, and each test starts with it. The tests
// drive a module's controls and compare them with record(), which reads the item itself. Module
// indexes count within one page and motion indexes within the clip, so the two can differ for the
// same item.
class TestMotionAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesByShownFlag_data();
    void pagesByShownFlag();
    void accelerationScale_data();
    void accelerationScale();
    void foreverLoopSwitchesLoopCount();
    void typedTimeRecordsOneCommand();
    void resetRestoresAllSixValues();
    void deleteButtonRebuildsThePage();
    void undoAfterRebuildAndAfterDeselection();
    void parameterResetOutlivedByItsCommand();

private:
    // A picture clip with one wipe motion per flag (the shown flag), selected in a shown editor.
    void build(const QList<bool> &shownFlags);
    QVideoMotionSetWgt *page(bool effect) const
    {
        return qobject_cast<QVideoMotionSetWgt *>(
            m_editor->page(effect ? QAB::MotionEffectAttribute : QAB::MotionAttribute));
    }
    // The index is the place on the chosen page. A refresh, a delete or an undo can replace the
    // modules, so fetch the module again afterwards instead of keeping the pointer.
    QAttrubuteMotion *module(int i, bool effect = false) const
    {
        return qobject_cast<QAttrubuteMotion *>(page(effect)->moduleAt(i));
    }
    // Reads the stored timing of the clip's motion at this index, or its default timing when
    // defaults is set. Settings of another type leave the record as constructed.
    QMotionSettingData record(int motion, bool defaults = false) const
    {
        QMotionSettingData r;
        auto *s = dynamic_cast<QVideoMotionSetting *>(m_clip->motionController()->motionAt(motion)->mediaSettings());
        if (s)
            s->motionData(r, defaults);
        return r;
    }
    void focusAndSet(QDateTimeCtrl *control, const QTime &time);

    QTemporaryDir m_dir;
    QString m_png;
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QMediaBlockChunk *m_clip = nullptr;
};

void TestMotionAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    // Needed for the redraw spy, which hands the motion over inside a QVariant.
    qRegisterMetaType<QMotionBlockChunk *>();
    m_png = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(samples::make(m_png, {"-f", "lavfi", "-i", "color=c=red:s=160x120", "-frames:v", "1"}));
}

void TestMotionAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
    // The track view gets the fixture's undo manager, so that motions removed by the timeline land
    // on the same stack the tests count and undo.
    m_fx->timeline.timeline->trackView()->setUndoManager(&m_fx->undoManager);
}

void TestMotionAttribute::cleanup()
{
    m_editor.reset();
    // The editor's queued deletions run while the timeline still exists; the fixture is released
    // after them.
    settleDeletes();
    m_fx.reset();
    m_clip = nullptr;
}

// Items are named from 1 in the order of the flags. With {false, true, false} the third is "Wipe
// 3", starts at 200 ms, lasts 2 s and is the clip's motion at index 2.
void TestMotionAttribute::build(const QList<bool> &shownFlags)
{
    m_clip = m_fx->timeline.addVideo(m_fx->timeline.addTrack(), m_png, 0, 4 * S, 0, 4 * S);
    QTLMotionManager *motions = m_fx->timeline.timeline->trackView()->motionManager();
    int n = 0;
    for (bool shown : shownFlags) {
        QBaseMediaInfo wipe;
        wipe.mType = 11;
        wipe.mSubType = 4;
        wipe.mMotionEffectName = QStringLiteral("Test");
        QMotionSettingData timing;
        timing.duration = 2 * S;
        // n is still the zero-based index here; it is incremented further down, where the name is
        // made.
        timing.startTime = 100 * MS * n;
        // The timing is written under both flag values, so that the current record and the
        // defaults start out equal.
        wipe.setMotionData(timing, false);
        wipe.setMotionData(timing, true);
        QMotionBlockChunk *motion = motions->createMotionChunk();
        motion->setVariantData(QVariant::fromValue(wipe));
        // Despite the setter's name, true puts the item on the effect page and false on the motion
        // page.
        motion->setHidden(shown);
        motion->setChunkName(QStringLiteral("Wipe %1").arg(++n).toStdString());
        motions->appendMotion(m_clip, motion);
        QVERIFY(motion->mediaSettings());
    }
    m_editor = std::make_unique<QAttributeEditor>();
    // The observer is connected before the clip is selected, so that the timeline is known when
    // the pages are first filled.
    m_editor->motionsChunkObserver()->connectTimeline(m_fx->timeline.timeline.get());
    m_editor->move(400, 50);
    m_editor->resize(340, 900);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_editor->activateWindow();
    // A widget gets keyboard focus only in an active window, and the typing test waits for
    // hasFocus().
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_fx->attach(m_editor.get());
    m_fx->subject.setCurrentBlock(m_clip);

    // Leftovers of filling the pages are removed and commands from the setup are dropped, so each
    // test counts its commands from zero.
    settleDeletes();
    m_fx->stack.clear();
}

void TestMotionAttribute::focusAndSet(QDateTimeCtrl *control, const QTime &time)
{
    QGMDateTimeEdit *edit = control->timeEdit();
    edit->setFocus();
    QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    edit->setTime(time);
}

void TestMotionAttribute::pagesByShownFlag_data()
{
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QStringList>("motionPage");
    QTest::addColumn<QStringList>("effectPage");
    QTest::newRow("mixed") << QList<bool>{false, true, false} << QStringList{"Wipe 1", "Wipe 3"}
                           << QStringList{"Wipe 2"};
    // With both items flagged the motion page has nothing to list, which covers the disabled page.
    QTest::newRow("all shown") << QList<bool>{true, true} << QStringList{} << QStringList{"Wipe 1", "Wipe 2"};
}

void TestMotionAttribute::pagesByShownFlag()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, motionPage);
    QFETCH(QStringList, effectPage);
    build(flags);
    for (bool effect : {false, true}) {
        const QStringList &want = effect ? effectPage : motionPage;
        QCOMPARE(page(effect)->modules().size(), want.size());
        // A page is enabled exactly when it lists at least one item.
        QCOMPARE(m_editor->enabledPages().testFlag(effect ? QAB::MotionEffectAttribute : QAB::MotionAttribute),
                 !want.isEmpty());
        for (int i = 0; i < want.size(); ++i) {
            QAttrubuteMotion *m = module(i, effect);
            QCOMPARE(m->title(), want[i]);
            QCOMPARE(m->isEffectPanel(), effect);
            // The effect page has the cycle length only, the motion page all six timing rows and a delete
            // button; both end with the wipe's parameter row.
            QCOMPARE(m->rows().size(), effect ? 2 : 7);
            // The cycle length is the first row of the effect page but the second of the motion
            // page.
            QCOMPARE(m->rows().at(effect ? 0 : 1).first(), static_cast<QBaseMediaControl *>(m->durationControl()));
            QCOMPARE(m->rows().last().first()->key(), QBaseThirdEffectWgt::paramKey());
            QCOMPARE(m->rows().last().first()->labelText(), QStringLiteral("direction:"));
            QCOMPARE(m->deleteButton()->isVisibleTo(m), !effect);
            QCOMPARE(m->durationControl()->timeEdit()->time(), QTime(0, 0, 2));
        }
    }
    // The layout is checked on the motion page, which can be opened only if it has an item.
    if (!motionPage.isEmpty()) {
        m_editor->setCurrtEditType(QAB::MotionAttribute);
        QDir().mkpath(QStringLiteral(CB_BINARY_DIR "/test-output"));
        QAttrubuteMotion *m = module(0);
        QVERIFY(QTest::qWaitFor([m] { return m->isVisible(); }));
        m->grab().save(QStringLiteral(CB_BINARY_DIR "/test-output/motion_module.png"));
        // QRect::right() is the last pixel inside the rectangle, hence the + 1: the button ends 20
        // pixels before the module's right edge.
        QCOMPARE(m->deleteButton()->geometry().right() + 1, m->width() - 20);
    }
}

// The panel shows percent and the record a fraction: -37 is stored as -0.37. In the other
// direction 0.375 is 37.5 percent and shows 37, so the fraction is cut off, not rounded.
void TestMotionAttribute::accelerationScale_data()
{
    QTest::addColumn<bool>("fromPanel");
    QTest::addColumn<double>("panel");
    QTest::addColumn<double>("stored");
    QTest::newRow("panel -37") << true << -37.0 << -0.37;
    QTest::newRow("panel 100") << true << 100.0 << 1.0;
    QTest::newRow("stored 0.375") << false << 37.0 << 0.375;
    QTest::newRow("stored -1") << false << -100.0 << -1.0;
}

void TestMotionAttribute::accelerationScale()
{
    QFETCH(bool, fromPanel);
    QFETCH(double, panel);
    QFETCH(double, stored);
    build({false});
    QAttrubuteMotion *m = module(0);
    if (fromPanel) {
        m->accelerationControl()->spinBox()->setValue(int(panel));
        QVERIFY(qAbs(record(0).acceleration - stored) < 1e-9);
        QVERIFY(m->accelerationControl()->resetButton()->isVisibleTo(m->accelerationControl()));
    } else {
        QMotionSettingData r = record(0);
        r.acceleration = stored;
        // The record is changed behind the page's back, so the page has to be asked to read it
        // again. That request replaces the modules, which is why the check fetches module(0) anew
        // and does not use m.
        dynamic_cast<QVideoMotionSetting *>(m_clip->motionController()->motionAt(0)->mediaSettings())->setMotionData(r);
        emit m_editor->motionsChunkObserver()->emitMotionRreshCtrl();
        settleDeletes();
        QCOMPARE(module(0)->accelerationControl()->value(), int(panel));
    }
}

void TestMotionAttribute::foreverLoopSwitchesLoopCount()
{
    build({false});
    QAttrubuteMotion *m = module(0);
    QGMCheckBox *box = m->foreverLoopControl()->checkBox();
    QCOMPARE(record(0).bLoop, 0);
    QVERIFY(!box->isChecked());
    QVERIFY(m->loopCountControl()->isEnabled());
    // The click goes near the left edge, where the indicator is, because the middle of a wide
    // check box can lie outside its clickable part.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QCOMPARE(record(0).bLoop, 1);
    QVERIFY(!m->loopCountControl()->isEnabled());
    QVERIFY(m->foreverLoopControl()->resetButton()->isVisibleTo(m->foreverLoopControl()));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QCOMPARE(record(0).bLoop, 0);
    QVERIFY(m->loopCountControl()->isEnabled());
    // Each click is a command of its own. Undoing the second, which switched the loop off, turns
    // it on again and disables the loop count with it.
    QCOMPARE(m_fx->stack.count(), 2);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:Motion Loop"));
    m_fx->stack.undo();
    QCOMPARE(record(0).bLoop, 1);
    QVERIFY(!m->loopCountControl()->isEnabled());
}

void TestMotionAttribute::typedTimeRecordsOneCommand()
{
    build({false});
    QAttrubuteMotion *m = module(0);
    // Shown because the model changed: nothing is written or recorded.
    m->sourceChangeDelayTime(700 * MS);
    QCOMPARE(record(0).delay, 0);

    // Typed into the seconds and then the milliseconds: every keystroke is written at once.
    QGMDateTimeEdit *edit = m->delayControl()->timeEdit();
    edit->setFocus();
    QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    edit->setSelectedSection(QDateTimeEdit::SecondSection);
    QTest::keyClicks(edit, QStringLiteral("01"));
    // Typing 01 into the seconds keeps the 700 ms already shown, giving 1.700 s. Typing 250 into
    // the milliseconds then makes it 1.250 s.
    QCOMPARE(record(0).delay, 1700 * MS);
    edit->setSelectedSection(QDateTimeEdit::MSecSection);
    QTest::keyClicks(edit, QStringLiteral("250"));
    QCOMPARE(record(0).delay, 1250 * MS);
    QTest::keyClick(m->delayControl()->timeEdit(), Qt::Key_Return);
    m->setFocus(); // leaving the box ends the edit again: no second command
    QCOMPARE(m_fx->stack.count(), 1);
    auto *command = dynamic_cast<const QMotionInfoUndoCommans *>(m_fx->stack.command(0));
    QVERIFY(command && command->isValid());
    QCOMPARE(command->text(), QStringLiteral("Undo Commans:Motion delayTime"));
    QCOMPARE(command->oldValues().delay, 700 * MS); // what the box showed when the edit began
    QCOMPARE(command->newValues().delay, 1250 * MS);
    m_fx->stack.undo();
    // Undo writes the 700 ms the box showed at the start of the edit, although the record itself
    // held 0 then.
    QCOMPARE(record(0).delay, 700 * MS);
    QCOMPARE(module(0)->delayControl()->timeEdit()->time(), QTime(0, 0, 0, 700));
}

void TestMotionAttribute::resetRestoresAllSixValues()
{
    build({false});
    QAttrubuteMotion *m = module(0);
    QMotionContrioller *c = m->motionController();
    // Values set through the controller reach the item without a command, so the stack is still
    // empty when the reset button is clicked.
    c->setStartTime(300 * MS);
    c->setDurationTime(1500 * MS);
    c->setDelayTime(200 * MS);
    c->setLoopCheck(true);
    c->setLoopCount(7);
    // The controller takes percent, so -50 is stored as -0.5.
    c->setAcceleration(-50);
    // Both sets are taken before the click: the edited values for undo, the defaults for redo.
    const QMotionValueData edited = c->currentData();
    const QMotionSettingData defaults = record(0, true);
    QVERIFY(m->startTimeControl()->resetButton()->isVisibleTo(m->startTimeControl()));
    // The click itself resets the start time alone, but its command holds all six values on both
    // sides. Undo therefore restores the complete edited set, and redo writes the complete
    // defaults: the duration stays 1.5 s after the click and is 2 s after the redo.
    QTest::mouseClick(m->startTimeControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:Motion reset startTime"));
    QCOMPARE(record(0).startTime, defaults.startTime);
    QCOMPARE(record(0).duration, 1500 * MS); // only the reset row changes now

    auto check = [this](const QMotionValueData &v) {
        const QMotionSettingData r = record(0);
        QCOMPARE(r.startTime, v.startTime);
        QCOMPARE(r.duration, v.duration);
        QCOMPARE(r.delay, v.delay);
        QCOMPARE(r.bLoop != 0, v.foreverLoop);
        QCOMPARE(r.nLoopCount, v.loopCount);
        // The record's fraction is scaled to the panel's percent and compared with a tolerance,
        // since the product need not be exact.
        QVERIFY(qAbs(r.acceleration * 100 - v.acceleration) < 1e-9);
    };
    m_fx->stack.undo();
    check(edited);
    m_fx->stack.redo();
    check(QMotionContrioller::recordToValues(defaults));
    QCOMPARE(module(0)->motionController()->currentData(), QMotionContrioller::recordToValues(defaults));
    // The duration equals its default again, so its reset button is hidden.
    QVERIFY(!module(0)->durationControl()->resetButton()->isVisibleTo(module(0)->durationControl()));
}

void TestMotionAttribute::deleteButtonRebuildsThePage()
{
    build({false, false});
    QAttrubuteMotion *first = module(0);
    // Tells when the clicked module is really destroyed. It has to outlive the click, since its
    // own button is still handling the event while the page is rebuilt.
    QPointer<QAttrubuteMotion> gone(first);
    QMotionBlockChunk *second = m_clip->motionController()->motionAt(1);
    QTest::mouseClick(first->deleteButton(), Qt::LeftButton);
    QCOMPARE(m_clip->motionController()->motionCount(), 1);
    // The remaining motion is the same object as before, moved up from index 1 to 0, and the
    // rebuilt module points to it.
    QCOMPARE(m_clip->motionController()->motionAt(0), second);
    QCOMPARE(page(false)->modules().size(), 1);
    QCOMPARE(module(0)->title(), QStringLiteral("Wipe 2"));
    QCOMPARE(module(0)->motionController()->motionChunk(), second);
    settleDeletes();
    QVERIFY(gone.isNull());
    // The removal is the timeline's own step.
    QCOMPARE(m_fx->stack.count(), 1);
    m_fx->stack.undo();
    settleDeletes();
    QCOMPARE(m_clip->motionController()->motionCount(), 2);
    QCOMPARE(page(false)->modules().size(), 2);

    // Deleting the last plain motion turns the page off.
    QTest::mouseClick(module(1)->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(module(0)->deleteButton(), Qt::LeftButton);
    settleDeletes();
    QCOMPARE(m_clip->motionController()->motionCount(), 0);
    QCOMPARE(page(false)->modules().size(), 0);
    QVERIFY(!m_editor->enabledPages().testFlag(QAB::MotionAttribute));
}

void TestMotionAttribute::undoAfterRebuildAndAfterDeselection()
{
    // The item of the second module is the clip's third: the command must find the item, not the place.
    build({true, false, false});
    QAttrubuteMotion *m = module(1);
    QCOMPARE(m->title(), QStringLiteral("Wipe 3"));
    QTest::mouseClick(m->foreverLoopControl()->checkBox(), Qt::LeftButton, {},
                      QPoint(5, m->foreverLoopControl()->checkBox()->height() / 2));
    // The first item is on the effect page, so module 1 of the motion page is the clip's motion at
    // index 2. A command that kept the module's index would write motion 1, which is why record(1)
    // is checked after the undo.
    QCOMPARE(record(2).bLoop, 1);
    QCOMPARE(m_fx->stack.count(), 1);

    // A rebuild replaces the modules.
    emit m_editor->motionsChunkObserver()->emitMotionRreshCtrl();
    settleDeletes();
    m_fx->stack.undo();
    QCOMPARE(record(2).bLoop, 0);
    QCOMPARE(record(1).bLoop, 0);
    // The undo also has to reach the new module: the box is unchecked and the loop count enabled
    // there, not on the replaced one.
    QVERIFY(!module(1)->foreverLoopControl()->checkBox()->isChecked());
    QVERIFY(module(1)->loopCountControl()->isEnabled());

    // With the clip deselected no module shows the item: the item is written directly and redrawn.
    m_fx->subject.setCurrentBlock(nullptr);
    settleDeletes();
    QCOMPARE(page(false)->modules().size(), 0);
    // Created after the deselection, so the one redraw it counts comes from the redo.
    QSignalSpy redraw(m_editor->motionsChunkObserver(), &QMotionsChunkObserver::emitRefreshMotionChunk);
    m_fx->stack.redo();
    QCOMPARE(record(2).bLoop, 1);
    QCOMPARE(redraw.count(), 1);
    QCOMPARE(redraw.at(0).at(0).value<QMotionBlockChunk *>(), m_clip->motionController()->motionAt(2));
}

void TestMotionAttribute::parameterResetOutlivedByItsCommand()
{
    build({false});
    QAttrubuteMotion *m = module(0);
    QDoubleSliderCtrl *direction = qobject_cast<QDoubleSliderCtrl *>(m->rows().last().first());
    QVERIFY(direction);
    // The control carries its parameter's id in the user pointer. Going through quintptr first
    // gives an integer as wide as a pointer, which may then be narrowed to int.
    const int id = int(reinterpret_cast<quintptr>(direction->userPointer()));
    QThirdEffectManager *effects = m_clip->motionController()->motionAt(0)->mediaSettings()->thirdEffectManager();
    // Reads from the item's effect manager and captures no control, so it still works after the
    // module is replaced.
    auto value = [effects, id] {
        QEffectParamValue v;
        effects->getParam(id, v);
        return v.value;
    };
    // Setting the value writes the item without a command; the stack's single entry is the reset
    // from 2 to 0.
    direction->spinBox()->setValue(2);
    QCOMPARE(value(), 2.0);
    QTest::mouseClick(direction->resetButton(), Qt::LeftButton);
    QCOMPARE(value(), 0.0);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:ThirdEffect reset Param"));
    // The module that recorded it is replaced; its command must not reach the deleted one.
    emit m_editor->motionsChunkObserver()->emitMotionRreshCtrl();
    settleDeletes();
    m_fx->stack.undo();
    m_fx->stack.redo();
    QCOMPARE(value(), 0.0);
    // Still seven rows: running the old command has not disturbed the rebuilt module.
    QCOMPARE(module(0)->rows().size(), 7);
}

// A main of its own instead of QTEST_MAIN, because the X server and window manager must run before
// QApplication connects to a display. The session is declared first and so ends last, after the
// test object and the application are gone.
int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that; it also overrides an offscreen setting from the environment.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestMotionAttribute test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_motionattribute.moc"
