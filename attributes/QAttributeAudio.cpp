/*
 * Shows a clip's volume, pitch, fades and denoise level as control rows and writes the user's
 * changes to the audio controller. Controller signals reach the sourceChange slots, which update
 * controls and reset buttons; control signals go the other way, through sliderChange and the two
 * Fade slots. An edit is bracketed: a start slot notes the value shown, and sliderEditFinished
 * hands the end value to m_values, whose undo steps leave through pushCommand. Fades are
 * microseconds in the controller, milliseconds on the slider and seconds in the box. Fade ranges
 * must be set before fade values.
 */
#include "attributes/QAttributeAudio.h"

#include "attributes/QAudioUndoCommans.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

#include <cmath>

namespace {

// Seconds of a spin box as microseconds. The box shows milliseconds: rounding to them keeps a typed 1.001 s
// from landing a microsecond short.
qint64 secondsToMicroseconds(double seconds)
{
    // 2.5 s gives 2500 ms and then 2500000. The result is a whole number of milliseconds, so
    // dividing it by 1000 later loses nothing.
    return qint64(std::llround(seconds * 1000.0)) * 1000;
}

} // namespace

QAttributeAudio::QAttributeAudio(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QAudioValueData &before, const QAudioValueData &after, const QString &text) {
          // The only way into pushCommand, so whether an edit or reset becomes an undo step rests
          // with the table.
          pushCommand(before, after, text);
      })
{
    m_volume = new QSliderCtrl(this);
    m_volume->setRange(0, 200);
    m_pitch = new QSliderCtrl(this);
    // Pitch starts at 1, not 0 as the volume does, so the slider cannot ask for a pitch of zero.
    m_pitch->setRange(1, 200);
    m_fadeIn = new QMutualSliderCtrl(this);
    m_fadeOut = new QMutualSliderCtrl(this);
    m_denoise = new QSliderCtrl(this);
    m_denoise->setRange(0, 200);
    // The slider runs upwards from 0 while the controller's level is negative: 30 on the slider
    // reads "-30" and is sent as -30.
    m_denoise->spinBox()->setPrefix(QStringLiteral("-"));

    for (QSliderCtrl *slider : {m_volume, m_pitch, m_denoise}) {
        // All three rows share these slots, which tell the rows apart by sender().
        connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeAudio::sliderChange);
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeAudio::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeAudio::sliderEditFinished);
        // A value typed into the box is an edit of its own and is recorded like a drag.
        connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeAudio::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeAudio::sliderEditFinished);
    }
    for (QMutualSliderCtrl *fade : {m_fadeIn, m_fadeOut}) {
        QGMDoubleSpinBoxEx *spin = fade->spinBox();
        spin->setSuffix(QStringLiteral("s"));
        // Three decimals match the millisecond step of the fades; QDoubleSpinBox rounds a set
        // value to its decimals, so with two of them 1.001 would become 1.00.
        spin->setDecimals(3);
        QFont font = spin->font();
        font.setPixelSize(11);
        spin->setFont(font);
        // Value changes come from the inner slider and box, so their slots compare sender() with
        // those; the edit start and finish signals below come from the row itself, and their slots
        // cast sender() to the row type.
        connect(fade->slider(), &QGMBaseSlider::sendProgressValue, this, &QAttributeAudio::FadeSliderEditChanged);
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &QAttributeAudio::FadeSpinChanged);
        connect(fade, &QMutualSliderCtrl::emitSliderEditStart, this, &QAttributeAudio::mutualSliderEditStarted);
        connect(fade, &QMutualSliderCtrl::emitSpinEditStart, this, &QAttributeAudio::mutualSliderEditStarted);
        connect(fade, &QMutualSliderCtrl::emitSliderEditFinished, this, &QAttributeAudio::sliderEditFinished);
        connect(fade, &QMutualSliderCtrl::emitSpinEditFinished, this, &QAttributeAudio::sliderEditFinished);
    }
    // The box also reports this when it loses focus. sourceChangeDenoise then no longer holds back
    // and sets the prefix it had left waiting, from the level the controller really has.
    connect(m_denoise->spinBox(), &QAbstractSpinBox::editingFinished, this, [this] {
        if (QAudioController *c = audioController())
            sourceChangeDenoise(c->currentData().denoise);
    });
    addControlRow(m_volume);
    addControlRow(m_pitch);
    addControlRow(m_fadeIn);
    addControlRow(m_fadeOut);
    addControlRow(m_denoise);

    using Data = QAudioValueData;
    using Table = decltype(m_values);
    m_values.add(Table::number(m_volume, &Data::volume, &QAudioController::setVolume,
                               QStringLiteral("Undo Commans:Audio volume"),
                               QStringLiteral("Undo Commans:Audio reset volume")));
    // The control carries 30 where the data holds -30, so the row begins as reset-only and gets
    // its own restore, which turns the sign: a drag begun at 30 restores -30.
    Table::Row denoise = Table::resetOnly(m_denoise, &Data::denoise, &QAudioController::setDenoise,
                                          QStringLiteral("Undo Commans:Audio reset denoise"));
    // The box shows the level as a positive number of dB below.
    denoise.restore = [](Data &d, double start) { d.denoise = -qint32(std::trunc(start)); };
    denoise.editText = QStringLiteral("Undo Commans:Audio denoise");
    m_values.add(denoise);
    // A fade edit may have pushed the other fade back: both are put back, the other as it was at the start.
    for (bool in : {true, false}) {
        Table::Row fade;
        fade.control = in ? m_fadeIn : m_fadeOut;
        // The loop variable is captured by value because it is gone when this runs, and
        // m_otherValue is read at that time, not now. A fade-in edit begun at 1.5 s beside a 2 s
        // fade-out restores 1500000 and 2000000.
        fade.restore = [this, in](Data &d, double start) {
            (in ? d.fadeIn : d.fadeOut) = secondsToMicroseconds(start);
            (in ? d.fadeOut : d.fadeIn) = secondsToMicroseconds(m_otherValue);
        };
        fade.editText = in ? QStringLiteral("Undo Commans:Audio FadeIn") : QStringLiteral("Undo Commans:Audio FadeOut");
        // The setters get false here, whereas the slots that follow a user's edit pass true.
        fade.reset = [in](QAudioController &c, const Data &d) {
            if (in)
                c.setFadeInTime(d.fadeIn, false);
            else
                c.setFadeOutTime(d.fadeOut, false);
        };
        fade.resetText =
            in ? QStringLiteral("Undo Commans:Audio reset FadeIn") : QStringLiteral("Undo Commans:Audio reset FadeOut");
        m_values.add(fade);
    }
    m_values.add(Table::number(m_pitch, &Data::pitch, &QAudioController::setPitch,
                               QStringLiteral("Undo Commans:Audio pitch"),
                               QStringLiteral("Undo Commans:Audio reset pitch")));
    // Redo gives back what the reset left: the one row at its default, the others as they were.
    m_values.setResetRedo(Table::ResetRedo::Current);

    // The connected slots use the controls without a null check, so every control must exist by
    // now.
    if (QAudioController *c = audioController()) {
        connect(c, &QAudioController::emitVolume, this, &QAttributeAudio::sourceChangeVolume);
        connect(c, &QAudioController::emitDenoise, this, &QAttributeAudio::sourceChangeDenoise);
        connect(c, &QAudioController::emitFadeIn, this, &QAttributeAudio::sourceChangeFadeIn);
        connect(c, &QAudioController::emitFadeOut, this, &QAttributeAudio::sourceChangeFadeOut);
        connect(c, &QAudioController::emitPitch, this, &QAttributeAudio::sourceChangePitch);
        connect(c, &QAudioController::emitMediaDurationChanged, this, &QAttributeAudio::mediaDurationChangedRefresh);
        connect(c, &QAudioController::emitRefrshMediaToUi, this, &QAttributeAudio::undoRefrshMediaToUi);
    }
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeAudio::createController()
{
    // audioController() casts back to this type; a controller of another class would make it
    // return null and leave the rows without effect.
    return new QAudioController(this);
}

QAudioController *QAttributeAudio::audioController()
{
    // Null when there is no controller or it has another type, so each caller tests the result.
    return qobject_cast<QAudioController *>(controller());
}

// The constructor calls this too, after the controls are made; it sets texts only and can be run
// again at will.
void QAttributeAudio::retranslate()
{
    setTitle(tr("Audio"));
    m_volume->setLabelText(tr("Volume:"));
    m_pitch->setLabelText(tr("Pitch:"));
    m_fadeIn->setLabelText(tr("Fade In:"));
    m_fadeOut->setLabelText(tr("Fade Out:"));
    m_denoise->setLabelText(tr("Denoise:"));
}

void QAttributeAudio::mediaAttributeRefresh()
{
    QAudioController *c = audioController();
    if (!c)
        return;
    // A copy, because showing a fade can trigger FadeSpinChanged, which writes to the controller
    // if the box has focus, while later values are still to be shown.
    const QAudioValueData v = c->currentData();
    sourceChangeVolume(uint(v.volume));
    sourceChangeDenoise(v.denoise);
    sourceChangePitch(uint(v.pitch));
    // Must come before the fades: a spin box clamps to its range, so with a 2 s maximum left from
    // an earlier clip a 3 s fade would show as 2 s.
    updataMediaDurtion();
    sourceChangeFadeIn(v.fadeIn);
    sourceChangeFadeOut(v.fadeOut);
}

void QAttributeAudio::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeAudio::mediaDurationChangedRefresh()
{
    updataMediaDurtion();
}

void QAttributeAudio::sourceChangeVolume(uint volume)
{
    m_volume->setValue(int(volume));
    // The button shows only while the value differs from the default; without a controller it
    // stays as it was.
    if (QAudioController *c = audioController())
        m_volume->showResetButton(qint32(volume) != c->defaultData().volume);
}

void QAttributeAudio::sourceChangePitch(uint pitch)
{
    m_pitch->setValue(int(pitch));
    if (QAudioController *c = audioController())
        m_pitch->showResetButton(qint32(pitch) != c->defaultData().pitch);
}

// A level of -30 is shown as 30 behind a minus prefix; level 0 drops the prefix so the box does
// not read "-0".
void QAttributeAudio::sourceChangeDenoise(int level)
{
    QGMSpinBox *spin = m_denoise->spinBox();
    // A new prefix rewrites the text under the user's cursor: while they type, it waits for the end of the edit.
    if (!spin->hasFocus())
        spin->setPrefix(level != 0 ? QStringLiteral("-") : QString());
    // While the user types, the value is set only if it differs from the level, since setting it
    // would rewrite the text being typed.
    if (!spin->hasFocus() || spin->value() != std::abs(level))
        m_denoise->setValue(std::abs(level));
    if (QAudioController *c = audioController())
        m_denoise->showResetButton(level != c->defaultData().denoise);
}

// Takes microseconds: 1500000 sets the slider to 1500 and the box to 1.5.
void QAttributeAudio::showFade(QMutualSliderCtrl *row, qint64 length, qint64 defaultLength)
{
    const qint64 ms = length / 1000;
    row->slider()->setValue(double(ms));
    // Setting a box rewrites its text: a box the user is typing into keeps the text while it means the value.
    const double seconds = double(ms) / 1000.0;
    if (!isDoubleEqual(row->spinBox()->value(), seconds))
        row->spinBox()->setValue(seconds);
    // Compares full microseconds, so a difference too small for the box to show still brings up
    // the button.
    row->showResetButton(length != defaultLength);
}

void QAttributeAudio::sourceChangeFadeIn(qlonglong length)
{
    QAudioController *c = audioController();
    // Without a controller the default counts as 0, so the button shows for any fade that is not
    // zero.
    showFade(m_fadeIn, length, c ? c->defaultData().fadeIn : 0);
}

void QAttributeAudio::sourceChangeFadeOut(qlonglong length)
{
    QAudioController *c = audioController();
    showFade(m_fadeOut, length, c ? c->defaultData().fadeOut : 0);
}

// A maximum of 10500000 microseconds gives the sliders 0 to 10500 and the boxes 0 to 10.5. Without
// a controller both ranges shrink to zero.
void QAttributeAudio::updataMediaDurtion()
{
    QAudioController *c = audioController();
    const qint64 ms = c ? c->getMaxDuration() / 1000 : 0;
    for (QMutualSliderCtrl *fade : {m_fadeIn, m_fadeOut}) {
        fade->slider()->setRange(0.0, double(ms));
        fade->spinBox()->setRange(0.0, double(ms) / 1000.0);
    }
}

void QAttributeAudio::sliderChange(double value)
{
    QAudioController *c = audioController();
    if (!c)
        return;
    // Called other than by a signal, sender() is null and nothing is set. Fractions are cut
    // towards zero on both signs: 30.9 gives volume 30 or denoise -30.
    if (sender() == m_volume)
        c->setVolume(uint(std::trunc(value)));
    else if (sender() == m_denoise)
        c->setDenoise(int(std::trunc(-value)));
    else if (sender() == m_pitch)
        c->setPitch(uint(std::trunc(value)));
}

void QAttributeAudio::FadeSliderEditChanged(double fraction)
{
    QAudioController *c = audioController();
    QObject *slider = sender();
    QMutualSliderCtrl *row = slider == m_fadeIn->slider() ? m_fadeIn : slider == m_fadeOut->slider() ? m_fadeOut : nullptr;
    if (!c || !row)
        return;
    // The signal carries a share of the span, not a value: 0.25 of 0 to 10500 is 2625 ms, sent as
    // 2625000. The minimum is not added back because updataMediaDurtion keeps it at 0.
    const double ms = (row->slider()->maximum() - row->slider()->minimum()) * fraction;
    const qint64 length = qint64(std::trunc(ms)) * 1000;
    if (row == m_fadeIn)
        c->setFadeInTime(length, true);
    else
        c->setFadeOutTime(length, true);
    // This makes the box emit valueChanged; FadeSpinChanged ignores that as long as the box has no
    // focus, so the fade is not set twice.
    row->spinBox()->setValue(std::trunc(ms) / 1000.0);
}

void QAttributeAudio::FadeSpinChanged(double seconds)
{
    QAudioController *c = audioController();
    QObject *spin = sender();
    QMutualSliderCtrl *row = spin == m_fadeIn->spinBox() ? m_fadeIn : spin == m_fadeOut->spinBox() ? m_fadeOut : nullptr;
    // Only what the user types: values the module shows arrive here too.
    if (!c || !row || !row->spinBox()->hasFocus())
        return;
    const qint64 length = secondsToMicroseconds(seconds);
    if (row == m_fadeIn)
        c->setFadeInTime(length, true);
    else
        c->setFadeOutTime(length, true);
    // The counterpart of the slider slot: a typed 2.625 is sent as 2625000 and moves the slider to
    // 2625.
    row->slider()->setValue(double(length / 1000));
}

void QAttributeAudio::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

// The signal's own number is ignored. Slider and box both start edits here, and reading the box
// gives seconds for either, the unit the row's restore expects.
void QAttributeAudio::mutualSliderEditStarted(double)
{
    QMutualSliderCtrl *row = qobject_cast<QMutualSliderCtrl *>(sender());
    if (!row)
        return;
    QMutualSliderCtrl *other = row == m_fadeIn ? m_fadeOut : m_fadeIn;
    m_values.startEdit(row->spinBox()->value());
    // Noted now because the coming edit may move the other fade, and its old length could not be
    // read afterwards.
    m_otherValue = other->spinBox()->value();
}

void QAttributeAudio::pushCommand(const QAudioValueData &before, const QAudioValueData &after, const QString &text)
{
    // Both states are whole value sets, so one command also covers a fade that was moved by
    // editing the other.
    pushValueCommand<QAudioUndoCommans>(this, before, after, text);
}

void QAttributeAudio::sliderEditFinished(double value)
{
    QAudioController *c = audioController();
    QObject *from = sender();
    // Without an undo manager the edit is not handed to the table; the controller already has the
    // value from the change slots.
    if (!from || !c || !undoContext()->undoManager)
        return;
    auto *fade = qobject_cast<QMutualSliderCtrl *>(from);
    // Seconds from the box again, so that start and end of a fade edit are in the same unit.
    if (fade && (fade == m_fadeIn || fade == m_fadeOut))
        value = fade->spinBox()->value();
    // Once the table has accepted the edit, the other fade's present length becomes the starting
    // point for the next one; otherwise the noted value stays.
    if (m_values.finishEdit(*c, from, value) && fade) {
        QMutualSliderCtrl *other = fade == m_fadeIn ? m_fadeOut : m_fadeIn;
        m_otherValue = other->spinBox()->value();
    }
}

void QAttributeAudio::OnChangeToDefault(QBaseMediaControl *control)
{
    QAudioController *c = audioController();
    // The table picks the row by its control, so only a control added in the constructor has a
    // default to return to.
    if (c && control)
        m_values.reset(*c, control);
}
