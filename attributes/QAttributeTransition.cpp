/*
 * Shows the current transition bridge's duration and mode and passes the user's edits to the
 * transition observer. A click or a typed time goes from its row through the module to the
 * controller, which keeps no copy and asks the observer anew on each call. Changes come back as
 * the observer's signals, relayed by the controller to the module's sourceChange slots, which set
 * the rows. In the mode row setModeEnabled() stores a flag that setMode() applies to the buttons,
 * so the flag has to be set first.
 */
#include "attributes/QAttributeTransition.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "editor/common/EditorSkins.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"

#include <QDebug>

// ---- the mode buttons ----------------------------------------------------------------------------

QTransModeCtrl::QTransModeCtrl(QWidget *parent) : QBaseMediaControl(parent)
{
    // Holds the address of each button member, so one loop can create the button and store it.
    struct Spec
    {
        QGMBaseButton **button;
        const char *tip;
        const char *image;
    };
    const Spec specs[] = {{&m_overlap, QT_TR_NOOP("Overlap"), "/image/Editor/btn_overlap.png"},
                          {&m_prefix, QT_TR_NOOP("Prefix"), "/image/Editor/btn_prefix.png"},
                          {&m_postfix, QT_TR_NOOP("Postfix"), "/image/Editor/btn_postfix.png"}};
    for (const Spec &s : specs) {
        auto *button = new QGMBaseButton(this);
        initTabButtonStyle(button);
        button->setCheckable(true);
        button->setToolTip(tr(s.tip));
        // If the image cannot be set, a fixed size keeps the button clickable and gives
        // updateLayout() a width to work with.
        if (!button->setStateImageFile(appFilePath(QLatin1String(s.image)), 0))
            button->resize(24, 24);
        connect(button, &QGMBaseButton::clicked, this, &QTransModeCtrl::OnClickModeBtn);
        *s.button = button;
    }
}

void QTransModeCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    const QGMBaseButton *reset = resetButton();
    // m is the space kept free to the right of m_postfix. With the reset button visible the row
    // ends 5 pixels before it: width 300 and reset at 270 give m = 35, so the right edge is at
    // 265. Otherwise the margin is 20.
    const int m = reset && reset->isVisible() ? width() + 5 - reset->x() : 20;
    m_prefix->move(width() - editorWidth(), centredTop(m_prefix->height()));
    m_postfix->move(width() - m - m_postfix->width(), m_prefix->y());
    const int prefixRight = m_prefix->x() + m_prefix->width();
    // Centres m_overlap between the other two: a gap from 124 to 241 and a 24 pixel button give
    // 124 + 93 / 2 = 170 in whole pixels.
    m_overlap->move(prefixRight + (m_postfix->x() - prefixRight - m_overlap->width()) / 2, m_prefix->y());
}

// The sender tells which button was clicked, and the numbers are those setMode() takes. Without a
// sender it emits 0.
void QTransModeCtrl::OnClickModeBtn()
{
    const QObject *s = sender();
    emit emitClickModeChange(s == m_overlap ? 1 : s == m_prefix ? 2 : s == m_postfix ? 3 : 0);
}

// Clears all three buttons before marking one, so a mode outside 1 to 3 leaves none checked.
void QTransModeCtrl::setMode(int mode)
{
    for (QGMBaseButton *button : {m_overlap, m_prefix, m_postfix}) {
        button->setChecked(false);
        button->setEnabled(m_modeEnabled);
    }
    m_mode = mode;
    QGMBaseButton *current = mode == 1 ? m_overlap : mode == 2 ? m_prefix : mode == 3 ? m_postfix : nullptr;
    if (current) {
        current->setChecked(true);
        // The current mode cannot be chosen again.
        current->setEnabled(false);
    }
}

// ---- the controller ------------------------------------------------------------------------------

namespace {

QTransBridgeObserver *observerOf(const QBaseMediaInfoController *c)
{
    QMediaDataChanger *changer = c->dataChanger();
    return changer ? changer->transBridgeObserver() : nullptr;
}

QTransitionBridgeChunk *bridgeOf(const QBaseMediaInfoController *c)
{
    QTransBridgeObserver *observer = observerOf(c);
    return observer ? observer->transBridge() : nullptr;
}

} // namespace

void QTransitionContrioller::mediaChangerChanged()
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // The unique connections let this run again for the same changer or observer without doubling
    // the signals.
    connect(changer, &QMediaDataChanger::emitTransBridgeChanged, this, &QTransitionContrioller::transBridgeChanged,
            Qt::UniqueConnection);
    if (QTransBridgeObserver *observer = changer->transBridgeObserver()) {
        connect(observer, &QTransBridgeObserver::emitBridgeModeChanged, this,
                &QTransitionContrioller::emitTransModeChanged, Qt::UniqueConnection);
        connect(observer, &QTransBridgeObserver::emitBridgeDuration, this, &QTransitionContrioller::emitDuration,
                Qt::UniqueConnection);
    }
}

QString QTransitionContrioller::bridgeName() const
{
    QTransBridgeObserver *observer = observerOf(this);
    return observer ? observer->bridgeName() : QString();
}

qint64 QTransitionContrioller::bridgeDuration() const
{
    QTransitionBridgeChunk *bridge = bridgeOf(this);
    return bridge ? bridge->duration() : 0;
}

int QTransitionContrioller::bridgeMode() const
{
    QTransitionBridgeChunk *bridge = bridgeOf(this);
    // 0 matches none of the button modes, so setMode() then leaves the row without a checked
    // button.
    return bridge ? bridge->sideState(false) : 0;
}

bool QTransitionContrioller::isModeChangeable() const
{
    QTransBridgeObserver *observer = observerOf(this);
    return observer && observer->isBridgeModeChangeable();
}

void QTransitionContrioller::setBridgeDuration(qlonglong duration)
{
    if (QTransBridgeObserver *observer = observerOf(this))
        observer->setBridgeDuration(duration);
}

// False means refused, but also that there is no observer; clickModeChange() treats both the same.
bool QTransitionContrioller::setBridgeMode(int mode)
{
    QTransBridgeObserver *observer = observerOf(this);
    return observer && observer->setBridgeMode(mode);
}

void QTransitionContrioller::transBridgeChanged()
{
    if (dataChanger())
        emit emitDataChangeToUi();
}

// ---- the module ----------------------------------------------------------------------------------

QAttributeTransition::QAttributeTransition(QWidget *parent) : QAttributeModuleWgt(parent)
{
    setTitle(tr("Transition"));
    m_duration = new QDateTimeCtrl(this);
    m_mode = new QTransModeCtrl(this);
    if (QTransitionContrioller *c = transitionController()) {
        connect(c, &QTransitionContrioller::emitTransModeChanged, this, &QAttributeTransition::sourceChangeMode);
        connect(c, &QTransitionContrioller::emitDuration, this, &QAttributeTransition::sourceChangeTime);
    }
    connect(m_duration->timeEdit(), &QGMDateTimeEdit::timeChanged, this, &QAttributeTransition::timeDurationChanged);
    connect(m_mode, &QTransModeCtrl::emitClickModeChange, this, &QAttributeTransition::clickModeChange);
    addControlRow(m_duration);
    addControlRow(m_mode);
    // Writes to both rows, so they must exist by now.
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTransition::createController()
{
    return new QTransitionContrioller(this);
}

QTransitionContrioller *QAttributeTransition::transitionController()
{
    return qobject_cast<QTransitionContrioller *>(controller());
}

void QAttributeTransition::retranslate()
{
    m_duration->setLabelText(tr("Duration:"));
    m_mode->setLabelText(tr("Mode:"));
}

void QAttributeTransition::timeDurationChanged(const QTime &time)
{
    // Only the user's typing counts; a time shown for the bridge is not written back.
    auto *edit = qobject_cast<QWidget *>(sender());
    if (!edit || !edit->hasFocus())
        return;
    qDebug() << "timeDurationChanged---->" << time;
    const qint64 ms = timeToMicroseconds(time) / 1000;
    // With 1501 ms in overlap mode the box is set to 1502 and this pass writes nothing; the nested
    // timeChanged call passes 1502000 microseconds to the controller.
    if (m_mode->overlapButton()->isChecked() && ms % 2 != 0) {
        // Each side of an overlap gets half: the edit comes back here with the even value.
        m_duration->timeEdit()->setTime(microsecondsToTime((ms + 1) * 1000));
        return;
    }
    if (QTransitionContrioller *c = transitionController())
        c->setBridgeDuration(ms * 1000);
}

void QAttributeTransition::clickModeChange(int mode)
{
    QTransitionContrioller *c = transitionController();
    if (!c)
        return;
    const int shown = m_mode->mode();
    // On success nothing is shown here: the row waits for the new mode to arrive through
    // sourceChangeMode().
    if (!c->setBridgeMode(mode)) {
        // Refused: keep the old mode and the buttons off until the next refresh.
        m_mode->setModeEnabled(false);
        // The click can leave a checkable button toggled, so setMode() puts the checks back and
        // also applies the cleared flag.
        m_mode->setMode(shown);
    }
}

void QAttributeTransition::sourceChangeTime(qlonglong duration)
{
    // If setting the time emits timeChanged, timeDurationChanged() ignores it unless the box has
    // the focus.
    m_duration->timeEdit()->setTime(microsecondsToTime(duration));
}

void QAttributeTransition::sourceChangeMode(int mode)
{
    m_mode->setMode(mode);
}

void QAttributeTransition::sourceChangeModeEnable(bool on)
{
    if (transitionController())
        m_mode->setModeEnabled(on);
}

// Reads the bridge afresh. Without one the rows show duration 0 and no checked mode.
void QAttributeTransition::mediaAttributeRefresh()
{
    QTransitionContrioller *c = transitionController();
    if (!c)
        return;
    setTitle(c->bridgeName());
    m_mode->setModeEnabled(c->isModeChangeable());
    sourceChangeTime(c->bridgeDuration());
    m_mode->setMode(c->bridgeMode());
}

QTransitionSetWgt::QTransitionSetWgt(QWidget *parent) : QBaseAttributeSetWgt(parent)
{
    m_module = new QAttributeTransition(contentWidget());
    addModule(m_module);
}
