/*
 * Edits the timing of the motions on a clip, with one module per motion, which the page rebuilds
 * when the changer or the motions observer reports a change. A row's change calls a
 * QMotionContrioller setter, which updates its current values, writes them into the motion's
 * settings record and signals the row and the observer. Time boxes and sliders write while they
 * are being edited; their start and finish signals frame the edit, and the module then pushes one
 * undo step with the values before and after. A second controller in each module handles the
 * motion's effect parameters.
 */
#include "attributes/QAttrubuteMotion.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QMotionInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "engine/QMotionSettings.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"

#include <QLabel>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

// Acceleration is compared with a tolerance because it is scaled by 100 on the way from and to the
// record, which can leave a rounding difference.
bool QMotionValueData::operator==(const QMotionValueData &o) const
{
    return startTime == o.startTime && duration == o.duration && delay == o.delay && foreverLoop == o.foreverLoop
        && loopCount == o.loopCount && isDoubleEqual(acceleration, o.acceleration);
}

// ---- timing controller ---------------------------------------------------------------------------

namespace {

// Null for a null motion, for a motion without settings and for settings of another type, so
// callers need one test.
QVideoMotionSetting *motionSettings(QMotionBlockChunk *motion)
{
    return motion ? dynamic_cast<QVideoMotionSetting *>(motion->mediaSettings()) : nullptr;
}

} // namespace

// Acceleration is a fraction in the record and a percentage in the values: 0.25 becomes 25, which
// fits the slider's range of -100 to 100. Times are copied unchanged, in the microseconds that the
// time boxes' slots convert to.
QMotionValueData QMotionContrioller::recordToValues(const QMotionSettingData &record)
{
    QMotionValueData v;
    v.startTime = record.startTime;
    v.duration = record.duration;
    v.delay = record.delay;
    v.foreverLoop = record.bLoop != 0;
    v.loopCount = record.nLoopCount;
    v.acceleration = record.acceleration * 100.0;
    return v;
}

// The inverse of recordToValues(): -40 becomes -0.4. It sets just the six timing fields, so
// callers fill the record from the settings first; otherwise whatever else the settings keep in it
// would be lost.
void QMotionContrioller::valuesToRecord(const QMotionValueData &values, QMotionSettingData &record)
{
    record.startTime = values.startTime;
    record.duration = values.duration;
    record.delay = values.delay;
    record.bLoop = values.foreverLoop ? 1 : 0;
    record.nLoopCount = values.loopCount;
    record.acceleration = values.acceleration / 100.0;
}

bool QMotionContrioller::writeMotionValues(QMotionBlockChunk *motion, const QMotionValueData &values)
{
    QVideoMotionSetting *settings = motionSettings(motion);
    if (!settings)
        return false;
    // The flag false selects the motion's current data; mediaDataSettingChanged() passes true to
    // get the defaults.
    QMotionSettingData record;
    if (!settings->motionData(record, false))
        return true;
    valuesToRecord(values, record);
    settings->setMotionData(record, false);
    settings->applyMotion();
    return true;
}

// Attaches the controller to a motion and loads its values. Null detaches it: the last values stay
// readable, but writeCurrent() finds no settings and writes nothing.
void QMotionContrioller::setMotionChunk(QMotionBlockChunk *motion)
{
    m_motion = motion;
    mediaDataSettingChanged();
}

void QMotionContrioller::mediaDataReset()
{
    m_current = QMotionValueData();
    m_default = m_current;
}

// Loads the current and the default values separately; a read that fails leaves the earlier values
// in place. The defaults decide when a row shows its reset button.
void QMotionContrioller::mediaDataSettingChanged()
{
    QVideoMotionSetting *settings = motionSettings(m_motion);
    if (!settings)
        return;
    QMotionSettingData record;
    if (settings->motionData(record, false))
        m_current = recordToValues(record);
    if (settings->motionData(record, true))
        m_default = recordToValues(record);
}

// Merges the timing fields into the record just read, stores it and has the motion applied. On
// false nothing was written, and the setters skip their signals.
bool QMotionContrioller::writeCurrent()
{
    QVideoMotionSetting *settings = motionSettings(m_motion);
    QMotionSettingData record;
    if (!settings || !settings->motionData(record, false))
        return false;
    valuesToRecord(m_current, record);
    settings->setMotionData(record, false);
    settings->applyMotion();
    return true;
}

void QMotionContrioller::notifyMotionChanged()
{
    QMediaDataChanger *changer = dataChanger();
    if (QMotionsChunkObserver *observer = changer ? changer->motionsChunkObserver() : nullptr)
        emit observer->emitRefreshMotionChunk(m_motion);
}

// The setters share one pattern: return on an equal value, store, write, then signal. The equality
// test ends the echo, since the signal sets the time box, whose timeChanged can call back here.
// That works because m_current already holds the new value by then.
void QMotionContrioller::setStartTime(qlonglong time)
{
    if (m_current.startTime == time)
        return;
    m_current.startTime = time;
    if (!writeCurrent())
        return;
    emit emitStartTimeChange(time);
    notifyMotionChanged();
}

void QMotionContrioller::setDurationTime(qlonglong time)
{
    if (m_current.duration == time)
        return;
    m_current.duration = time;
    if (!writeCurrent())
        return;
    emit emitDurationTimeChange(time);
    notifyMotionChanged();
}

void QMotionContrioller::setDelayTime(qlonglong time)
{
    if (m_current.delay == time)
        return;
    m_current.delay = time;
    if (!writeCurrent())
        return;
    emit emitDelayTimeChange(time);
    notifyMotionChanged();
}

// Leaves loopCount as it is, so switching forever off brings back the earlier count.
void QMotionContrioller::setLoopCheck(bool on)
{
    if (m_current.foreverLoop == on)
        return;
    m_current.foreverLoop = on;
    if (!writeCurrent())
        return;
    emit emitOnLoopChange(on);
    notifyMotionChanged();
}

void QMotionContrioller::setLoopCount(int count)
{
    if (m_current.loopCount == count)
        return;
    m_current.loopCount = count;
    if (!writeCurrent())
        return;
    emit emitLoopCountChange(count);
    notifyMotionChanged();
}

void QMotionContrioller::setAcceleration(double acceleration)
{
    if (isDoubleEqual(m_current.acceleration, acceleration))
        return;
    m_current.acceleration = acceleration;
    if (!writeCurrent())
        return;
    emit emitAccelerationChange(acceleration);
    notifyMotionChanged();
}

void QMotionContrioller::OnBtnDelete()
{
    QMediaDataChanger *changer = dataChanger();
    if (QMotionsChunkObserver *observer = changer ? changer->motionsChunkObserver() : nullptr)
        observer->deleteMotionChunk(m_motion);
}

bool QMotionContrioller::applyMotionValues(QMotionBlockChunk *motion, const QMotionValueData &values)
{
    return writeMotionValues(motion, values);
}

// Writes a complete value set to the given motion, which need not be the one this controller
// holds.
bool QMotionContrioller::setMotionValues(QMotionBlockChunk *motion, const QMotionValueData &values)
{
    const bool applied = applyMotionValues(motion, values);
    QMediaDataChanger *changer = dataChanger();
    QMotionsChunkObserver *observer = changer ? changer->motionsChunkObserver() : nullptr;
    if (!observer)
        return false;
    if (applied)
        emit observer->emitRefreshMotionChunk(m_motion);
    // The controller's own values and rows follow only if the given motion is the one it holds. A
    // detached controller has a null m_motion, so without the null test a null argument would
    // match it.
    if (motion && motion == m_motion) {
        m_current = values;
        emit emitRefrshMediaToUi();
    }
    return true;
}

// ---- the motion's effect parameters --------------------------------------------------------------

void QMotionThirdEffContrller::setMotionChunk(QMotionBlockChunk *motion)
{
    m_motion = motion;
    mediaDataSettingChanged();
}

// Looked up on each call and not cached, so it turns null as soon as the motion is detached.
QThirdEffectManager *QMotionThirdEffContrller::effectManager() const
{
    QVideoMotionSetting *settings = motionSettings(m_motion);
    return settings ? settings->thirdEffectManager() : nullptr;
}

// Writes one effect parameter to the motion. True says that a motion, a changer and a manager were
// present; the result of setParam() just decides whether the manager is marked as changed.
bool QMotionThirdEffContrller::synchrSettingValue(int id, double value)
{
    QMediaDataChanger *changer = dataChanger();
    QThirdEffectManager *manager = effectManager();
    if (!m_motion || !changer || !manager)
        return false;
    QEffectParamValue v;
    v.type = 0;
    v.value = value;
    if (manager->setParam(id, v))
        manager->setChanged(true);
    if (QMotionsChunkObserver *observer = changer->motionsChunkObserver())
        emit observer->emitRefreshMotionChunk(m_motion);
    return true;
}

// ---- the module ----------------------------------------------------------------------------------

QAttrubuteMotion::QAttrubuteMotion(bool effectPanel, QWidget *parent)
    : QBaseThirdEffectWgt(parent), m_effectPanel(effectPanel)
{
    QMotionContrioller *c = motionController();
    connect(c, &QMotionContrioller::emitStartTimeChange, this, &QAttrubuteMotion::sourceChangeStartTime);
    connect(c, &QMotionContrioller::emitDurationTimeChange, this, &QAttrubuteMotion::sourceChangeDurtionTime);
    connect(c, &QMotionContrioller::emitDelayTimeChange, this, &QAttrubuteMotion::sourceChangeDelayTime);
    connect(c, &QMotionContrioller::emitOnLoopChange, this, &QAttrubuteMotion::sourceChangeLoop);
    connect(c, &QMotionContrioller::emitLoopCountChange, this, &QAttrubuteMotion::sourceChangeLoopCount);
    connect(c, &QMotionContrioller::emitAccelerationChange, this, &QAttrubuteMotion::sourceChangeAcceleration);
    connect(c, &QMotionContrioller::emitRefrshMediaToUi, this, &QAttrubuteMotion::undoRefrshMediaToUi);

    m_delete = new QGMBaseButton(this);
    if (!m_delete->setStateImageFile(appFilePath(QStringLiteral("/image/Editor/btn_delete.png")), 0))
        m_delete->resize(24, 24);
    m_delete->show();
    connect(m_delete, &QGMBaseButton::clicked, c, &QMotionContrioller::OnBtnDelete);

    m_start = new QDateTimeCtrl(this);
    m_duration = new QDateTimeCtrl(this);
    m_delay = new QDateTimeCtrl(this);
    connect(m_start->timeEdit(), &QGMDateTimeEdit::timeChanged, this, &QAttrubuteMotion::timeStartChanged);
    connect(m_duration->timeEdit(), &QGMDateTimeEdit::timeChanged, this, &QAttrubuteMotion::timeDurationChanged);
    connect(m_delay->timeEdit(), &QGMDateTimeEdit::timeChanged, this, &QAttrubuteMotion::timeDelayChanged);
    // The three boxes share these slots, which tell them apart by sender(). The connection is
    // therefore made from the QDateTimeCtrl, the pointer timeEditFinished() compares, and not from
    // its inner time edit.
    for (QDateTimeCtrl *time : {m_start, m_duration, m_delay}) {
        connect(time, &QDateTimeCtrl::emitTimeEditStart, this, &QAttrubuteMotion::timeEditStarted);
        connect(time, &QDateTimeCtrl::emitTimeEditFinished, this, &QAttrubuteMotion::timeEditFinished);
    }
    m_loopCount = new QSliderCtrl(this);
    m_loopCount->setRange(0, 100);
    m_forever = new QCheckboxCtrl(this);
    m_acceleration = new QSliderCtrl(this);
    m_acceleration->setRange(-100, 100);
    connect(m_loopCount, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
            &QAttrubuteMotion::loopcountChanged);
    connect(m_acceleration, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
            &QAttrubuteMotion::accelerationChange);
    for (QSliderCtrl *slider : {m_loopCount, m_acceleration}) {
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttrubuteMotion::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttrubuteMotion::sliderEditFinished);
    }
    connect(m_forever->checkBox(), &QGMCheckBox::clicked, this, &QAttrubuteMotion::OnCheckLoop);

    // The controls are created in both modes because retranslate() and the sourceChange slots use
    // them without a test. The effect panel hides all of them but the duration and adds no rows
    // for the hidden ones.
    if (m_effectPanel) {
        for (QWidget *w : {static_cast<QWidget *>(m_delete), static_cast<QWidget *>(m_start),
                           static_cast<QWidget *>(m_delay), static_cast<QWidget *>(m_acceleration),
                           static_cast<QWidget *>(m_forever), static_cast<QWidget *>(m_loopCount)})
            w->hide();
        addControlRow(m_duration);
    } else {
        for (QBaseMediaControl *row : {static_cast<QBaseMediaControl *>(m_start),
                                       static_cast<QBaseMediaControl *>(m_duration),
                                       static_cast<QBaseMediaControl *>(m_delay),
                                       static_cast<QBaseMediaControl *>(m_acceleration),
                                       static_cast<QBaseMediaControl *>(m_forever),
                                       static_cast<QBaseMediaControl *>(m_loopCount)})
            addControlRow(row);
    }
    connect(motionEffectController(), &QThirdEffectController::emitDoubleParam, this,
            &QAttrubuteMotion::sourceChangeParam);
    adjustHeight();
    retranslate();
}

// The effect controller is created without a parent, so Qt would not delete it with the module.
QAttrubuteMotion::~QAttrubuteMotion()
{
    delete m_effectController;
}

QBaseMediaInfoController *QAttrubuteMotion::createController()
{
    return new QMotionContrioller(this);
}

QMotionContrioller *QAttrubuteMotion::motionController()
{
    return qobject_cast<QMotionContrioller *>(controller());
}

QMotionThirdEffContrller *QAttrubuteMotion::motionEffectController()
{
    if (!m_effectController)
        m_effectController = new QMotionThirdEffContrller;
    return m_effectController;
}

// Both controllers need the same changer: without it the effect controller's synchrSettingValue()
// refuses to write. The page passes null here to cut a module off.
void QAttrubuteMotion::setDataChanger(QMediaDataChanger *changer)
{
    QBaseThirdEffectWgt::setDataChanger(changer);
    motionEffectController()->setDataChanger(changer);
}

void QAttrubuteMotion::retranslate()
{
    m_start->setLabelText(tr("Start Time:"));
    m_duration->setLabelText(tr("Loop Duration:"));
    m_delay->setLabelText(tr("Delay:"));
    m_loopCount->setLabelText(tr("Loop Count:"));
    m_forever->setLabelText(tr("Forever Loop:"));
    m_acceleration->setLabelText(tr("Acceleration:"));
}

void QAttrubuteMotion::updateDrawLayout()
{
    QBaseThirdEffectWgt::updateDrawLayout();
    // The button is not a control row, so it is placed by hand on the title's line, 20 pixels from
    // the right edge: width 300 and a 24 pixel button give x = 256.
    m_delete->move(width() - m_delete->width() - 20, titleLabel()->y());
}

// Shows a time from the controller. If setTime() emits timeChanged, timeStartChanged() drops it
// unless the box has the focus, and then the setter stops an equal value. The reset button appears
// when the time differs from the motion's default.
void QAttrubuteMotion::sourceChangeStartTime(qlonglong time)
{
    m_start->timeEdit()->setTime(microsecondsToTime(time));
    m_start->showResetButton(time != motionController()->defaultData().startTime);
}

void QAttrubuteMotion::sourceChangeDurtionTime(qlonglong time)
{
    m_duration->timeEdit()->setTime(microsecondsToTime(time));
    m_duration->showResetButton(time != motionController()->defaultData().duration);
}

void QAttrubuteMotion::sourceChangeDelayTime(qlonglong time)
{
    m_delay->timeEdit()->setTime(microsecondsToTime(time));
    m_delay->showResetButton(time != motionController()->defaultData().delay);
}

void QAttrubuteMotion::sourceChangeLoop(bool on)
{
    m_forever->checkBox()->setChecked(on);
    m_loopCount->setEnabled(!on);
    m_forever->showResetButton(on != motionController()->defaultData().foreverLoop);
}

void QAttrubuteMotion::sourceChangeLoopCount(int count)
{
    m_loopCount->setValue(count);
    m_loopCount->showResetButton(count != motionController()->defaultData().loopCount);
}

void QAttrubuteMotion::sourceChangeAcceleration(double acceleration)
{
    m_acceleration->setValue(int(acceleration));
    m_acceleration->showResetButton(acceleration != motionController()->defaultData().acceleration);
}

void QAttrubuteMotion::mediaAttributeRefresh()
{
    // v is a copy, so a row that answers its new value with a change signal cannot alter the
    // values still to be shown.
    const QMotionValueData v = motionController()->currentData();
    sourceChangeStartTime(v.startTime);
    sourceChangeDurtionTime(v.duration);
    sourceChangeDelayTime(v.delay);
    sourceChangeLoop(v.foreverLoop);
    sourceChangeLoopCount(v.loopCount);
    sourceChangeAcceleration(v.acceleration);
    refreshThirdEffect();
    adjustHeight();
    // New rows need their places even when the height stays the same.
    updateDrawLayout();
}

// Writes while the user types, with no undo step; timeEditFinished() records the whole edit. The
// focus test keeps out times the program sets in a box that is not being edited.
void QAttrubuteMotion::timeStartChanged(const QTime &time)
{
    auto *edit = qobject_cast<QWidget *>(sender());
    if (edit && edit->hasFocus())
        motionController()->setStartTime(timeToMicroseconds(time));
}

void QAttrubuteMotion::timeDurationChanged(const QTime &time)
{
    auto *edit = qobject_cast<QWidget *>(sender());
    if (edit && edit->hasFocus())
        motionController()->setDurationTime(timeToMicroseconds(time));
}

void QAttrubuteMotion::timeDelayChanged(const QTime &time)
{
    auto *edit = qobject_cast<QWidget *>(sender());
    if (edit && edit->hasFocus())
        motionController()->setDelayTime(timeToMicroseconds(time));
}

// There is no focus test as for the times: a count set by the program may come back here too, and
// setLoopCount() stops it as equal.
void QAttrubuteMotion::loopcountChanged(double value)
{
    motionController()->setLoopCount(int(value));
}

void QAttrubuteMotion::accelerationChange(double value)
{
    motionController()->setAcceleration(value);
}

// Without an undo stack the edit stands but cannot be undone. The stack takes ownership of the
// command, and push() calls its redo() at once, so the command must have both value sets by then.
void QAttrubuteMotion::pushMotionUndo(const QMotionValueData &before, const QMotionValueData &after,
                                      const QString &text)
{
    QUndoManager *undo = undoContext()->undoManager;
    if (!undo || !undo->undoStack())
        return;
    auto *command = new QMotionInfoUndoCommans(this, before, after);
    command->setText(text);
    undo->undoStack()->push(command);
}

// The box has already changed when the click arrives, so the old state comes from the controller,
// copied before setLoopCheck() replaces it.
void QAttrubuteMotion::OnCheckLoop()
{
    QMotionContrioller *c = motionController();
    const QMotionValueData before = c->currentData();
    c->setLoopCheck(m_forever->checkBox()->isChecked());
    pushMotionUndo(before, c->currentData(), QStringLiteral("Undo Commans:Motion Loop"));
}

void QAttrubuteMotion::timeEditStarted(const QTime &time)
{
    m_timeStart = time;
}

void QAttrubuteMotion::timeEditFinished(const QTime &time)
{
    QObject *s = sender();
    if (!s || time == m_timeStart)
        return;
    QMotionContrioller *c = motionController();
    // Typing has already changed the current values, so the old state is rebuilt as a copy of them
    // with the edited field put back. For a start time typed from 1 s to 2.5 s, the controller
    // already holds 2500000 and before.startTime is set to 1000000.
    QMotionValueData before = c->currentData();
    const qint64 start = timeToMicroseconds(m_timeStart);
    const qint64 now = timeToMicroseconds(time);
    QString text;
    if (s == m_start) {
        before.startTime = start;
        // Does nothing if the typed value was already written; it is needed when the box changed
        // without the focus, which timeStartChanged() ignores.
        c->setStartTime(now);
        text = QStringLiteral("Undo Commans:Motion startTime");
    } else if (s == m_duration) {
        before.duration = start;
        c->setDurationTime(now);
        text = QStringLiteral("Undo Commans:Motion duration");
    } else if (s == m_delay) {
        before.delay = start;
        c->setDelayTime(now);
        text = QStringLiteral("Undo Commans:Motion delayTime");
    } else {
        return;
    }
    pushMotionUndo(before, c->currentData(), text);
    // The box reports the end again when it loses the focus after Return: that is no new edit.
    m_timeStart = time;
}

void QAttrubuteMotion::sliderEditStarted(double value)
{
    m_sliderStart = value;
}

// Unlike for the time boxes, nothing is written here: the sliders' change signals have already
// brought the controller up to date. Dragging the count from 3 to 8 leaves currentData() at 8, and
// before gets the 3 back from m_sliderStart.
void QAttrubuteMotion::sliderEditFinished(double value)
{
    QObject *s = sender();
    if (!s || isDoubleEqual(value, m_sliderStart))
        return;
    QMotionContrioller *c = motionController();
    QMotionValueData before = c->currentData();
    QString text;
    if (s == m_loopCount) {
        before.loopCount = int(m_sliderStart);
        text = QStringLiteral("Undo Commans:Motion LoopCount");
    } else if (s == m_acceleration) {
        before.acceleration = m_sliderStart;
        text = QStringLiteral("Undo Commans:Motion acceleration");
    } else {
        // The effect parameter rows of a motion record nothing.
        return;
    }
    pushMotionUndo(before, c->currentData(), text);
    // The next comparison starts from here, so a repeated finish with the same value records
    // nothing.
    m_sliderStart = value;
}

void QAttrubuteMotion::OnChangeToDefault(QBaseMediaControl *control)
{
    QMotionContrioller *c = motionController();
    const QMotionValueData before = c->currentData();
    const QMotionValueData defaults = c->defaultData();
    QString text;
    if (control == m_start) {
        c->setStartTime(defaults.startTime);
        text = QStringLiteral("Undo Commans:Motion reset startTime");
    } else if (control == m_duration) {
        c->setDurationTime(defaults.duration);
        text = QStringLiteral("Undo Commans:Motion reset duration");
    } else if (control == m_delay) {
        c->setDelayTime(defaults.delay);
        text = QStringLiteral("Undo Commans:Motion reset delayTime");
    } else if (control == m_loopCount) {
        c->setLoopCount(defaults.loopCount);
        text = QStringLiteral("Undo Commans:Motion reset nLoopCount");
    } else if (control == m_forever) {
        c->setLoopCheck(defaults.foreverLoop);
        text = QStringLiteral("Undo Commans:Motion reset bLoop");
    } else if (control == m_acceleration) {
        c->setAcceleration(defaults.acceleration);
        text = QStringLiteral("Undo Commans:Motion reset acceleration");
    } else {
        // The control is none of the six timing rows, so it is left to the effect parameter reset,
        // and no timing undo step is pushed.
        OnChangeParamToDefault(control);
        return;
    }
    // The time box no longer counts as being edited.
    if (control == m_start || control == m_duration || control == m_delay)
        setFocus();
    pushMotionUndo(before, defaults, text);
}

// ---- the pages -----------------------------------------------------------------------------------

QVideoMotionSetWgt::QVideoMotionSetWgt(bool effectPanel, QWidget *parent)
    : QBaseAttributeSetWgt(parent), m_effectPanel(effectPanel)
{
}

// Both signals lead to a full rebuild of the page. Unique connections keep a changer that is set
// twice from rebuilding twice per signal.
void QVideoMotionSetWgt::setDataChanger(QMediaDataChanger *changer)
{
    QBaseAttributeSetWgt::setDataChanger(changer);
    if (!changer)
        return;
    connect(changer, &QMediaDataChanger::emitMediaSettingChanged, this, &QVideoMotionSetWgt::motionMediaSettingChanged,
            Qt::UniqueConnection);
    if (QMotionsChunkObserver *observer = changer->motionsChunkObserver())
        connect(observer, &QMotionsChunkObserver::emitMotionRreshCtrl, this,
                &QVideoMotionSetWgt::motionMediaSettingChanged, Qt::UniqueConnection);
}

void QVideoMotionSetWgt::motionMediaSettingChanged()
{
    for (QAttributeModuleWgt *module : qAsConst(m_modules)) {
        // Cut off from the changer and its item at once: the item may be gone before the module is.
        if (auto *motion = qobject_cast<QAttrubuteMotion *>(module)) {
            motion->motionController()->setMotionChunk(nullptr);
            motion->motionEffectController()->setMotionChunk(nullptr);
        }
        module->setDataChanger(nullptr);
        // deleteLater() waits for the event loop, so a module whose own slot led to this rebuild
        // can finish running. Until then it must be out of the layout and hidden, or it would sit
        // beside the new ones.
        moduleLayout()->removeWidget(module);
        module->hide();
        module->deleteLater();
    }
    // Cleared ahead of the early return below, so no pointer to a discarded module stays in the
    // list.
    m_modules.clear();

    QMediaDataChanger *changer = dataChanger();
    QMediaBlockChunk *clip = changer ? changer->editBlock() : nullptr;
    QTLMotionController *motions = clip ? clip->motionController() : nullptr;
    if (!motions || !motions->isSupported())
        return;
    // The normal panel takes motions that are not hidden, the effect panel those that are: with
    // m_effectPanel true, a hidden motion gives true != true and is kept.
    for (int i = 0; i < motions->motionCount(); ++i) {
        QMotionBlockChunk *motion = motions->motionAt(i);
        // The timeline keeps the shown flag as its hidden flag.
        if (!motion || motion->isHidden() != m_effectPanel)
            continue;
        auto *module = new QAttrubuteMotion(m_effectPanel, contentWidget());
        module->setDataChanger(changer);
        module->setOwner(this);
        // The order counts: setMotionChunk() loads the timing values from the motion, and
        // mediaAttributeRefresh() below copies them into the rows. Refreshed earlier, the module
        // would show the values of an empty controller.
        module->motionEffectController()->setMotionChunk(motion);
        module->motionController()->setMotionChunk(motion);
        module->setTitle(QString::fromStdString(motion->chunkName()));
        module->mediaAttributeRefresh();
        addModule(module);
        // A child widget created under a parent that is already visible stays hidden until it is
        // shown.
        module->show();
    }
}
