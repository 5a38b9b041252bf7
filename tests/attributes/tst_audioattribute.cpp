// The audio module driven through its real widgets on a clip of a generated tone: the record each row writes,
// the level and the pitch of the preview composition's mixed sound, the fades kept inside the clip, one undo
// step per finished edit, and edits made on the timeline shown in the rows without being written back.

#include "attributes/QAttributeAudio.h"
#include "attributes/QAudioUndoCommans.h"
#include "tests/attributes/PictureFrame.h"
#include "tests/attributes/SoundPageFixture.h"
#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"

#include <QCursor>
#include <QScrollBar>
#include "widgets/QGMBaseButton.h"

#include <QSignalSpy>

namespace {

// Drives the sound rows of the attribute panel and checks that the clip's record, the widgets, the
// undo stack and the rendered sound agree after an edit. A test builds a fresh SoundPageFixture
// over one of two tones made once at the start, and cleanup() drops it again. Edits come in by
// typing, slider drags, reset clicks, direct controller calls or the timeline, and the results are
// read back through m_page. Times in the record are microseconds, so S stands for 1000000, while
// the fade sliders count milliseconds and their spin boxes seconds.
constexpr qint64 S = AttributePanelFixture::kSecond;

// Presses the fade row's slider at the pixel nearest to ms, drags there and releases.
void dragFadeTo(QMutualSliderCtrl *row, double ms)
{
    QGMBaseSlider *slider = row->slider();
    const int usable = slider->usableLength();
    // The share of the range becomes a pixel offset in the groove: 4000 ms in a range of 0 to 5000
    // with 200 usable pixels gives 160. The slider's minimum is not subtracted, so this holds for
    // ranges that start at 0. The bound keeps the press inside the groove. Whole pixels make the
    // result approximate, so callers need a tolerance except at the ends.
    const int o = qBound(0, int(std::lround(ms / (slider->maximum() - slider->minimum()) * usable)), usable);
    const QPoint at(slider->startMargin() + o, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    dragMove(slider, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}

// An empty stack gives an empty string, so a missing command shows up as a failed text comparison
// and not as a read through a null command.
QString lastCommand(QUndoStack &stack)
{
    return stack.count() ? stack.command(stack.count() - 1)->text() : QString();
}

} // namespace

// Qt Test runs the private slots as the tests. A slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row.
class TestAudioAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void volumeScalesTheLevel_data();
    void volumeScalesTheLevel();
    void pitchMovesTheFrequency_data();
    void pitchMovesTheFrequency();
    void fadesRampTheLevel();
    void fadeInGivesWayToTheClipLength();
    void fadePushedPastTheClipStaysInside();
    void fadeResetLeavesTheOtherFade();
    void typedFadeIsExact();
    void denoiseCarriesItsFlag();
    void refreshShowsResetButtons();
    void timelineEditsReachTheRowsOnly();
    void timelineDraggedWithTheMouse();

private:
    // Looked up through m_page at each call, so it follows the fixture of the running test. It
    // must not be called before the test has made its fixture.
    QAttributeAudio *module() const { return m_page->page()->audioModule(); }

    // Holds the tone files. Members are destroyed in reverse order, so the fixture below is gone
    // before this folder is removed.
    QTemporaryDir m_dir;
    QString m_tone;
    QString m_tone1k;
    std::unique_ptr<SoundPageFixture> m_page;
};

void TestAudioAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_tone = m_dir.filePath(QStringLiteral("tone440.wav"));
    QVERIFY(sound::makeTone(m_tone, 440, 6));
    // A tone of 1000 Hz makes the pitch rows easy to read: a rate of 150 percent must be heard as
    // 1500 Hz.
    m_tone1k = m_dir.filePath(QStringLiteral("tone1k.wav"));
    QVERIFY(sound::makeTone(m_tone1k, 1000, 6));
}

// Runs after each data row too, and also when a check has failed and left the test early, so no
// clip or undo stack carries over to the next run.
void TestAudioAttribute::cleanup()
{
    m_page.reset();
}

// The ratio is the typed percentage divided by 100, measured against the level of the untouched
// clip.
void TestAudioAttribute::volumeScalesTheLevel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("ratio");
    QTest::newRow("200") << "200" << 2.0;
    QTest::newRow("100 (its start)") << "100" << 1.0;
    QTest::newRow("50") << "50" << 0.5;
    QTest::newRow("0") << "0" << 0.0;
}

void TestAudioAttribute::volumeScalesTheLevel()
{
    QFETCH(QString, typed);
    QFETCH(double, ratio);
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QVERIFY(module());
    QSliderCtrl *volume = module()->volumeControl();
    QCOMPARE(volume->value(), 100);
    // This level is the divisor of the later ratios, so the next check demands a clearly audible
    // tone before anything is divided by it.
    const double before = sound::rmsAt(m_page->comp(), 2 * S);
    QVERIFY2(before > 0.02, qPrintable(QString::number(before)));

    QVERIFY(typeInto(volume->spinBox(), typed, m_page->editor.get()));
    QCOMPARE(m_page->record().volume, typed.toInt());
    const double after = sound::rmsAt(m_page->comp(), 2 * S);
    // The tolerance is an absolute 0.03 on the ratio: for a typed 50 the level may lie between
    // 0.47 and 0.53 of the start, and for 0 it must be below 0.03.
    QVERIFY2(qAbs(after / before - ratio) < 0.03, qPrintable(QString("level ratio %1").arg(after / before)));
    // Typing the value the row already has must leave no undo step, so this row ends here with
    // nothing to undo.
    if (typed == QLatin1String("100")) {
        QCOMPARE(m_page->stack().count(), 0);
        return;
    }
    QCOMPARE(m_page->stack().count(), 1);
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio volume"));

    // Undo has to reach the record, the row and the mixed sound. They are checked one by one
    // because one could be restored while another keeps the old value.
    m_page->stack().undo();
    QCOMPARE(m_page->record().volume, 100);
    QCOMPARE(volume->value(), 100);
    QVERIFY(qAbs(sound::rmsAt(m_page->comp(), 2 * S) / before - 1.0) < 0.03);
    m_page->stack().redo();
    QCOMPARE(m_page->record().volume, typed.toInt());
    QCOMPARE(volume->value(), typed.toInt());
    QVERIFY(qAbs(sound::rmsAt(m_page->comp(), 2 * S) / before - ratio) < 0.03);
    // Undo and redo replay the edit; they are not recorded again.
    QCOMPARE(m_page->stack().count(), 1);
}

// The expected frequency is the 1000 Hz of the tone times the typed percentage: 50 gives 500.
void TestAudioAttribute::pitchMovesTheFrequency_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("hertz");
    QTest::newRow("150") << "150" << 1500.0;
    QTest::newRow("50") << "50" << 500.0;
}

void TestAudioAttribute::pitchMovesTheFrequency()
{
    QFETCH(QString, typed);
    QFETCH(double, hertz);
    m_page = std::make_unique<SoundPageFixture>(m_tone1k);
    const double before = sound::frequencyAt(m_page->comp(), S);
    QVERIFY2(qAbs(before - 1000.0) < 10.0, qPrintable(QString::number(before)));

    QVERIFY(typeInto(module()->pitchControl()->spinBox(), typed, m_page->editor.get()));
    QCOMPARE(m_page->record().rate, typed.toInt());
    const double after = sound::frequencyAt(m_page->comp(), S);
    // The margin is relative here, 2 percent of the target: 30 Hz at 1500 and 10 Hz at 500.
    QVERIFY2(qAbs(after - hertz) < hertz * 0.02, qPrintable(QString::number(after)));
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio pitch"));
    // isVisibleTo() asks whether the button would show if its row were shown, so the check does
    // not need the page to be on screen.
    QVERIFY(module()->pitchControl()->resetButton()->isVisibleTo(module()->pitchControl()));

    m_page->stack().undo();
    QCOMPARE(m_page->record().rate, 100);
    QVERIFY(qAbs(sound::frequencyAt(m_page->comp(), S) - 1000.0) < 10.0);
    m_page->stack().redo();
    QCOMPARE(m_page->record().rate, typed.toInt());
    QVERIFY(qAbs(sound::frequencyAt(m_page->comp(), S) - hertz) < hertz * 0.02);
}

void TestAudioAttribute::fadesRampTheLevel()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    // The reference level is taken before any fade exists. The later levels are divided by it, so
    // 1.0 means the full level.
    const double full = sound::rmsAt(m_page->comp(), 2500000);
    QVERIFY(typeInto(module()->fadeInControl()->spinBox(), QStringLiteral("2"), m_page->editor.get()));
    QVERIFY(typeInto(module()->fadeOutControl()->spinBox(), QStringLiteral("1"), m_page->editor.get()));
    QCOMPARE(m_page->record().fadeIn, 2 * S);
    QCOMPARE(m_page->record().fadeOut, 1 * S);
    // The two fades are separate edits and give one undo step each.
    QCOMPARE(m_page->stack().count(), 2);
    m_page->page()->grab().save(QStringLiteral("sound_page.png"));

    // Rising through the fade-in, full between the fades, falling through the fade-out.
    const QList<qint64> in{10000, 500000, 1000000, 1500000, 1990000};
    // The fade-out of 1 s covers 4 s to 5 s of the clip, so these samples lie just after its
    // start, at its middle and 20 ms before its end.
    const QList<qint64> out{4010000, 4500000, 4980000};
    // Starts below any possible level, so a first sample of complete silence still counts as
    // rising.
    double last = -1;
    for (qint64 t : in) {
        const double level = sound::rmsAt(m_page->comp(), t) / full;
        // The level must rise strictly from sample to sample, and the 1.03 leaves room for
        // measuring error near the top of the ramp.
        QVERIFY2(level > last && level < 1.03, qPrintable(QString("%1 at %2").arg(level).arg(t)));
        last = level;
    }
    QVERIFY(sound::rmsAt(m_page->comp(), 10000) / full < 0.05);
    // 3 s lies between the end of the fade-in at 2 s and the start of the fade-out at 4 s, where
    // neither may lower the level.
    QVERIFY(qAbs(sound::rmsAt(m_page->comp(), 3 * S) / full - 1.0) < 0.03);
    // Starts above the full level of about 1, so the first falling sample passes.
    last = 2;
    for (qint64 t : out) {
        const double level = sound::rmsAt(m_page->comp(), t) / full;
        QVERIFY2(level < last, qPrintable(QString("%1 at %2").arg(level).arg(t)));
        last = level;
    }
    // Here last holds the level at 4.98 s, where the ramp has almost reached silence.
    QVERIFY(last < 0.05);
}

void TestAudioAttribute::fadeInGivesWayToTheClipLength()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QWidget *elsewhere = m_page->editor.get();
    QVERIFY(typeInto(module()->fadeOutControl()->spinBox(), QStringLiteral("3"), elsewhere));
    QCOMPARE(m_page->record().fadeOut, 3 * S);
    // The clip is 5 s long, so a fade-in of 3 s beside a fade-out of 3 s is 1 s too much. The fade
    // being edited keeps its value and the other one is cut to 2 s.
    QVERIFY(typeInto(module()->fadeInControl()->spinBox(), QStringLiteral("3"), elsewhere));
    QCOMPARE(m_page->record().fadeIn, 3 * S);
    QCOMPARE(m_page->record().fadeOut, 2 * S);
    QCOMPARE(module()->fadeOutControl()->spinBox()->value(), 2.0);
    // The same 2 s appear as 2.0 in the spin box, 2000.0 on the slider and 2000000 in the record.
    QCOMPARE(module()->fadeOutControl()->slider()->value(), 2000.0);
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio FadeIn"));
    // The cast is unchecked and relies on the text comparison above, which leaves the test if the
    // last command is another one.
    auto *command = static_cast<const QAudioUndoCommans *>(m_page->stack().command(m_page->stack().count() - 1));
    QCOMPARE(command->oldValues().fadeIn, 0);
    // The command keeps the old value of the shortened fade as well as of the edited one, which is
    // what lets a single undo bring both back.
    QCOMPARE(command->oldValues().fadeOut, 3 * S);

    // Undo gives both fades back, redo both new ones.
    m_page->stack().undo();
    QCOMPARE(m_page->record().fadeIn, 0);
    QCOMPARE(m_page->record().fadeOut, 3 * S);
    QCOMPARE(module()->fadeOutControl()->spinBox()->value(), 3.0);
    m_page->stack().redo();
    QCOMPARE(m_page->record().fadeIn, 3 * S);
    QCOMPARE(m_page->record().fadeOut, 2 * S);

    // A drag of the fade-out slider likewise makes the fade-in give way.
    dragFadeTo(module()->fadeOutControl(), 4000);
    const QAudioSettingData a = m_page->record();
    // The drag lands on a whole pixel, so the fade may miss 4 s by up to 60 ms.
    QVERIFY2(qAbs(a.fadeOut - 4 * S) <= 60000, qPrintable(QString::number(a.fadeOut)));
    // The sum is exact although the drag is not: wherever the fade-out lands, the fade-in of 3 s
    // is too long for the rest and is cut to just fill the clip.
    QCOMPARE(a.fadeIn + a.fadeOut, 5 * S);
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio FadeOut"));
}

void TestAudioAttribute::fadePushedPastTheClipStaysInside()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    // The controller is called directly so that values outside the clip's length can be passed in,
    // without a widget's range limiting them first.
    QAudioController *c = module()->audioController();
    c->setFadeOutTime(3 * S, true);
    // 7 s is first limited to the clip's 5 s, which leaves nothing for the fade-out, so its 3 s
    // become 0.
    c->setFadeInTime(7 * S, true);
    QAudioSettingData a = m_page->record();
    QCOMPARE(a.fadeIn, 5 * S);
    QCOMPARE(a.fadeOut, 0);
    // A negative time must end as 0 and not be stored as it is.
    c->setFadeOutTime(-2 * S, true);
    a = m_page->record();
    QCOMPARE(a.fadeOut, 0);
    // The same limit the other way round: 9 s become 5 s, and the fade-in that filled the clip
    // drops to 0.
    c->setFadeOutTime(9 * S, true);
    a = m_page->record();
    QCOMPARE(a.fadeOut, 5 * S);
    QCOMPARE(a.fadeIn, 0);
    // The slider dragged to its far end stops at the clip's length.
    dragFadeTo(module()->fadeInControl(), 5000);
    a = m_page->record();
    QCOMPARE(a.fadeIn, 5 * S);
    QCOMPARE(a.fadeOut, 0);
}

void TestAudioAttribute::fadeResetLeavesTheOtherFade()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QWidget *elsewhere = m_page->editor.get();
    // 1 s and 2 s fit into the 5 s clip together, so neither shortens the other and the reset
    // alone can change the values.
    QVERIFY(typeInto(module()->fadeOutControl()->spinBox(), QStringLiteral("1"), elsewhere));
    QVERIFY(typeInto(module()->fadeInControl()->spinBox(), QStringLiteral("2"), elsewhere));
    QMutualSliderCtrl *fadeIn = module()->fadeInControl();
    QVERIFY(fadeIn->resetButton()->isVisibleTo(fadeIn));
    QTest::mouseClick(fadeIn->resetButton(), Qt::LeftButton);
    QCOMPARE(m_page->record().fadeIn, 0);
    QCOMPARE(m_page->record().fadeOut, 1 * S);
    // The reset button hides once the fade is back at its default of 0.
    QVERIFY(!fadeIn->resetButton()->isVisibleTo(fadeIn));
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio reset FadeIn"));
    // Undoing the reset returns the typed 2 s, and the fade-out of 1 s must stay untouched through
    // undo and redo.
    m_page->stack().undo();
    QCOMPARE(m_page->record().fadeIn, 2 * S);
    QCOMPARE(m_page->record().fadeOut, 1 * S);
    m_page->stack().redo();
    QCOMPARE(m_page->record().fadeIn, 0);
    QCOMPARE(m_page->record().fadeOut, 1 * S);
}

void TestAudioAttribute::typedFadeIsExact()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QMutualSliderCtrl *fadeIn = module()->fadeInControl();
    QVERIFY(typeInto(fadeIn->spinBox(), QStringLiteral("1.5"), m_page->editor.get()));
    QCOMPARE(m_page->record().fadeIn, 1500000);
    QCOMPARE(fadeIn->slider()->value(), 1500.0);
    QCOMPARE(fadeIn->spinBox()->text(), QStringLiteral("1.500s"));
    // A step of 1 ms must survive: 1.001 s is stored as 1001000, not rounded to a slider position.
    QVERIFY(typeInto(fadeIn->spinBox(), QStringLiteral("1.001"), m_page->editor.get()));
    QCOMPARE(m_page->record().fadeIn, 1001000);
    QCOMPARE(m_page->stack().count(), 2);
}

void TestAudioAttribute::denoiseCarriesItsFlag()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QSliderCtrl *denoise = module()->denoiseControl();
    // No sign is shown while the level is 0, so the row reads 0 and not -0.
    QCOMPARE(denoise->spinBox()->prefix(), QString());
    QVERIFY(typeInto(denoise->spinBox(), QStringLiteral("30"), m_page->editor.get()));
    QAudioSettingData a = m_page->record();
    // The typed 30 is stored as -30, and den_mode is switched on in the same edit.
    QCOMPARE(a.den_param, -30);
    QCOMPARE(a.den_mode, 1);
    QCOMPARE(denoise->spinBox()->text(), QStringLiteral("-30"));
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio denoise"));

    // Undo switches the gate off again, not only its level back to 0.
    m_page->stack().undo();
    a = m_page->record();
    QCOMPARE(a.den_param, 0);
    QCOMPARE(a.den_mode, 0);
    m_page->stack().redo();
    QCOMPARE(m_page->record().den_mode, 1);

    // Dragging back to 0 must clear den_mode as well as the level, just as undo does.
    QCOMPARE(dragSliderTo(denoise, 0), 0);
    a = m_page->record();
    QCOMPARE(a.den_param, 0);
    QCOMPARE(a.den_mode, 0);
    QCOMPARE(denoise->spinBox()->text(), QStringLiteral("0"));
}

void TestAudioAttribute::refreshShowsResetButtons()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QAudioSettingData a = m_page->record();
    a.rate = 150;
    a.den_mode = 1;
    a.den_param = -20;
    a.fadeOut = 1200000;
    // The record is replaced behind the panel's back, so the rows can only learn of it through the
    // refresh that follows.
    m_page->clip->mediaSettings()->setAudioSetting(a);
    m_page->editor->refreshEditBlock();
    QAttributeAudio *audio = module();
    QCOMPARE(audio->pitchControl()->value(), 150);
    QVERIFY(audio->pitchControl()->resetButton()->isVisibleTo(audio->pitchControl()));
    QCOMPARE(audio->denoiseControl()->spinBox()->text(), QStringLiteral("-20"));
    QCOMPARE(audio->fadeOutControl()->spinBox()->value(), 1.2);
    // The volume was left at its default, so its reset button stays hidden while the changed pitch
    // shows one.
    QVERIFY(!audio->volumeControl()->resetButton()->isVisibleTo(audio->volumeControl()));
    // A refresh is no edit.
    QCOMPARE(m_page->stack().count(), 0);

    QTest::mouseClick(audio->pitchControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_page->record().rate, 100);
    // Resetting the pitch writes only the pitch; the denoise level that came in with the refresh
    // stays at -20.
    QCOMPARE(m_page->record().den_param, -20);
    QCOMPARE(lastCommand(m_page->stack()), QStringLiteral("Undo Commans:Audio reset pitch"));
    // Undo returns to 150, the value taken over by the refresh, which shows that the panel noted
    // it as the old value before the reset.
    m_page->stack().undo();
    QCOMPARE(m_page->record().rate, 150);
}

void TestAudioAttribute::timelineEditsReachTheRowsOnly()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QTLAudioEventFilter *filter = m_page->fx.timeline.timeline->trackView()->audioEventFilter();
    QMediaDataChanger *changer = m_page->editor->dataChanger();
    // The spies are connected before the first edit. They count the panel's own writes and its
    // messages back to the timeline, and any count above 0 would mean an edit from the timeline is
    // being echoed.
    QSignalSpy writes(changer, &QMediaDataChanger::emitSettingChangedRefresh);
    QSignalSpy toldBack(changer, &QMediaDataChanger::emitRefreshAudioVolume);
    QSignalSpy fadeToldBack(changer, &QMediaDataChanger::emitRefreshAudioFadeIn);

    // The timeline's drags go through these, with their edit signal.
    QVERIFY(filter->applyVolume(m_page->clip, 0.4, true));
    QCOMPARE(m_page->record().volume, 80);
    QCOMPARE(module()->volumeControl()->value(), 80);
    QVERIFY(module()->volumeControl()->resetButton()->isVisibleTo(module()->volumeControl()));
    QVERIFY(filter->applyFadeIn(m_page->clip, 1200000, true));
    QCOMPARE(m_page->record().fadeIn, 1200000);
    QCOMPARE(module()->fadeInControl()->spinBox()->value(), 1.2);
    QCOMPARE(module()->fadeInControl()->slider()->value(), 1200.0);
    // The panel's controller must hold the new fade too, not only the widgets, as it works from
    // its own copy of the data.
    QCOMPARE(module()->audioController()->currentData().fadeIn, 1200000);

    QCOMPARE(writes.count(), 0);
    QCOMPARE(toldBack.count(), 0);
    QCOMPARE(fadeToldBack.count(), 0);
    // The panel records nothing for the timeline's edits (the timeline has its own commands).
    for (int i = 0; i < m_page->stack().count(); ++i)
        QVERIFY(!m_page->stack().command(i)->text().startsWith(QLatin1String("Undo Commans:")));

    // A length change of the clip gives the fade rows the new range.
    m_page->clip->setDuration(3 * S);
    emit m_page->fx.timeline.tracks->emitBlockOperatedChange(m_page->clip, 1);
    // The new length of 3 s is the upper limit of both rows, as 3000 ms on the slider and 3.0 s in
    // the spin box.
    QCOMPARE(module()->fadeInControl()->slider()->maximum(), 3000.0);
    QCOMPARE(module()->fadeOutControl()->spinBox()->maximum(), 3.0);
}

void TestAudioAttribute::timelineDraggedWithTheMouse()
{
    m_page = std::make_unique<SoundPageFixture>(m_tone);
    QGMTimeLineWgt *timeline = m_page->fx.timeline.timeline.get();
    QTrackView *view = timeline->trackView();
    timeline->resize(1200, 400);
    timeline->show();
    // Row rectangles and scroll values are read below, so the window has to be laid out and on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(timeline));
    timeline->timeTickView()->setZoomFactor(5.0);
    // Brings the scroll range in line with the new zoom. Both calls must come before the pixel
    // positions are worked out, or the mouse would miss the clip.
    view->updateHorizontalRange();
    QTLAudioDelegate *painter = view->trackDelegate()->blockDelegate()->audioDelegate();
    painter->setEnabled(true);
    QMediaBlockChunk *clip = m_page->clip;

    // Where the clip painter puts the clip, and in it the volume line.
    const QRect row = view->visualRect(view->model()->index(timeline->rowOfTrack(clip->ownerTrack()), 0));
    QTLTimelineInfo *info = timeline->timelineInfo();
    // Clip positions count from the start of the timeline's content; subtracting the scroll value
    // turns them into viewport pixels.
    const int x = clip->startPos(info, false) - view->horizontalBar()->value();
    // A QRect built from two points includes both of them, so the right edge is one less than x
    // plus the width.
    const QRect clipRect(QPoint(x, row.top() + 1), QPoint(x + clip->widthPos(info, false) - 1, row.bottom()));
    const QRect band = painter->volumeLineRect(painter->audioRect(clipRect, clip));
    const int h = band.bottom() - band.top() - painter->drawInfo().lineWidth;
    // The line's height grows with the volume, measured up from the bottom: with h at 40 and a
    // volume of 0.5 it lies 20 pixels below the band's top.
    const QPoint on(clipRect.center().x(), band.top() + h - int(clip->audioController()->volume(false) * h));

    QMediaDataChanger *changer = m_page->editor->dataChanger();
    QSignalSpy writes(changer, &QMediaDataChanger::emitSettingChangedRefresh);
    QSignalSpy toldBack(changer, &QMediaDataChanger::emitRefreshAudioVolume);
    QWidget *viewport = view->viewport();
    // Moves the real cursor as well as sending the event, so code that asks for QCursor::pos() and
    // code that reads the event see the same point. sendEvent() returns after the event is
    // handled, so results can be checked at once.
    auto send = [viewport](QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons held) {
        QCursor::setPos(viewport->mapToGlobal(p));
        QCoreApplication::processEvents();
        QMouseEvent event(type, p, viewport->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    // Confirms that the press hit the volume line; if the geometry above were off, the test would
    // stop here and not at a puzzling value later.
    QCOMPARE(view->audioEventFilter()->volumeClip(), clip);
    send(QEvent::MouseMove, on - QPoint(0, 100), Qt::NoButton, Qt::LeftButton);
    // The row follows the line while it is dragged.
    QCOMPARE(module()->volumeControl()->value(), 200);
    // The first 100 pixels already reached the top of the scale, and going further up must not
    // raise the volume past 200.
    send(QEvent::MouseMove, on - QPoint(0, 200), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, on - QPoint(0, 200), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(m_page->record().volume, 200);
    QCOMPARE(module()->volumeControl()->value(), 200);
    QCOMPARE(module()->audioController()->currentData().volume, 200);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(toldBack.count(), 0);

    // The fade-in handle, at the end of a fade set in the panel, dragged from 0.5 s to 2 s.
    module()->audioController()->setFadeInTime(S / 2, true);
    QCOMPARE(clip->audioController()->fadeIn(false), S / 2);
    // Setting the fade above was an edit from the panel, so what it wrote is dropped before the
    // timeline's drag is counted.
    writes.clear();
    QSignalSpy fadeToldBack(changer, &QMediaDataChanger::emitRefreshAudioFadeIn);
    const int y = painter->audioRect(clipRect, clip).top() + 2;
    // Turns a clip time into a viewport pixel, with the scroll value taken off as for the clip
    // rectangle.
    auto xAt = [&](qint64 t) { return info->timeToPos(t) - view->horizontalBar()->value(); };
    send(QEvent::MouseButtonPress, QPoint(xAt(S / 2), y), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(view->audioEventFilter()->fadeClip(), clip);
    send(QEvent::MouseMove, QPoint(xAt(2 * S), y), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(xAt(2 * S), y), Qt::LeftButton, Qt::NoButton);
    const qint64 dragged = clip->audioController()->fadeIn(false);
    // The drag can only hit whole pixels, so 2 s is met within 20 ms. The checks after this
    // compare with the time really reached.
    QVERIFY2(qAbs(dragged - 2 * S) <= 20000, qPrintable(QString::number(dragged)));
    QCOMPARE(m_page->record().fadeIn, dragged);
    QCOMPARE(module()->audioController()->currentData().fadeIn, dragged);
    // The slider holds whole milliseconds, and the integer division drops the rest: 1998400 would
    // show as 1998.
    QCOMPARE(module()->fadeInControl()->slider()->value(), double(dragged / 1000));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(fadeToldBack.count(), 0);
}

// The widgets need a full QApplication, which this macro creates. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAudioAttribute)
#include "tst_audioattribute.moc"
