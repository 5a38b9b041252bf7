/*
 * Edits the default durations and two timeline switches of the Preferences, holding changes in the
 * widgets until apply(). Each duration field remembers the exact microseconds it was given and
 * reads its time edit only after a user change. The page addresses the fields by kind, loads them
 * in its constructor and lays them out again after each retranslation. apply() compares the
 * widgets with the values in force and passes on just the differences; a reset changes the fields
 * alone and also needs apply() to take effect.
 */
#include "editor/QTimePreferWgt.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "online/QGAInfoDelegate.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "editor/PageChildren.h"

#include <QLabel>
#include <QSignalBlocker>

namespace {

const QColor pageColor(36, 36, 36);

using editorpages::makeChild;

} // namespace

QTimeEditWgt::QTimeEditWgt(QWidget *parent)
    : QGMWidget(parent), m_caption(makeChild<QLabel>(this, "m_caption")),
      m_edit(makeChild<QGMDateTimeEdit>(this, "m_edit"))
{
    setBackgroundColor(pageColor);
    initLabelStyle(m_caption, 13);
    m_caption->setText(tr("Input Duration:"));
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    initTimeEditStyle(m_edit, 193, 22);
    initTahomaFont(m_edit, 14);
    m_edit->setStepButtonImageFiles(QString(), QString(), false);
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setDisplayFormat(QStringLiteral("hh:mm:ss.zzz"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setTime(QTime(0, 0));
    // Connected after the initial setTime, so that setting up the field does not count as a user
    // edit.
    connect(m_edit, &QDateTimeEdit::timeChanged, this, &QTimeEditWgt::timeEdited);
}

QTimeEditWgt::~QTimeEditWgt() = default;

void QTimeEditWgt::setCaption(const QString &text) { m_caption->setText(text); }

// Keeps the exact value beside the displayed one, because the edit resolves milliseconds at best.
// For example, 5,000,400 microseconds show as 00:00:05.000, yet duration() still returns 5,000,400
// until the user changes the field.
void QTimeEditWgt::setDuration(qint64 duration)
{
    m_duration = duration;
    m_edited = false;
    QTime shown = microsecondsToTime(duration);
    // A day or more cannot be shown as a time of day: the edit shows its largest time instead.
    if (!shown.isValid())
        shown = duration > 0 ? m_edit->maximumTime() : QTime(0, 0);
    // Without the blocker, setTime would emit timeChanged and timeEdited() would set m_edited. An
    // untouched field would then return the displayed time, so a one-day duration would shrink to
    // the largest time the edit can show.
    const QSignalBlocker quiet(m_edit);
    m_edit->setTime(shown);
}

// After a user change the result comes from the edit, at its millisecond precision. The flag stays
// set until the next setDuration, even if the user types the old time back.
qint64 QTimeEditWgt::duration() const { return m_edited ? timeToMicroseconds(m_edit->time()) : m_duration; }

void QTimeEditWgt::timeEdited() { m_edited = true; }

void QTimeEditWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    m_caption->setGeometry(0, (height() - m_edit->height()) / 2, 165, m_edit->height());
    // QRect::right() is the last pixel inside, hence the + 1. The caption spans 0 to 164, so the
    // edit starts at 164 + 1 + 5 = 170.
    m_edit->move(m_caption->geometry().right() + 1 + 5, (height() - m_edit->height()) / 2);
}

// The order of the m_editors initialisers is the order of the kinds: photo, transition, effect,
// text. durationEditor() relies on it to turn a kind into an index.
QTimePreferWgt::QTimePreferWgt(QWidget *parent)
    : QBasePreferWgt(parent),
      m_labDuration(makeChild<QLabel>(this, "m_labDuration")),
      m_editors{makeChild<QTimeEditWgt>(this, "m_editPhoto"), makeChild<QTimeEditWgt>(this, "m_editTransition"),
                makeChild<QTimeEditWgt>(this, "m_editEffect"), makeChild<QTimeEditWgt>(this, "m_editText")},
      m_btnReset(makeChild<QGMBaseButton>(this, "m_btnReset")),
      m_labSplit(makeChild<QLabel>(this, "m_labSplit")),
      m_labSplitText(makeChild<QLabel>(this, "m_labSplitText")),
      m_chkSplit(makeChild<QGMCheckBox>(this, "m_chkSplit")),
      m_labCursor(makeChild<QLabel>(this, "m_labCursor")),
      m_labCursorText(makeChild<QLabel>(this, "m_labCursorText")),
      m_chkCursor(makeChild<QGMCheckBox>(this, "m_chkCursor"))
{
    setObjectName(QStringLiteral("QTimePreferWgt"));
    initLabelStyle(m_labDuration, 13);
    for (QTimeEditWgt *editor : m_editors)
        editor->setFixedSize(400, 22);

    initCommonButton3Style(m_btnReset, 140, 24);
    connect(m_btnReset, &QAbstractButton::clicked, this, &QTimePreferWgt::OnReset);
    m_btnReset->hide();

    // Relies on the four kinds being consecutive numbers from PhotoDuration to TextDuration, as do
    // the loops in apply() and OnReset().
    for (int kind = PhotoDuration; kind <= TextDuration; ++kind)
        durationEditor(kind)->setDuration(readDefaultDuration(kind));
    // The effect field is hidden and left out of m_laidOut, but it is still loaded, reset and
    // applied with the others.
    durationEditor(BehaviourDuration)->hide();
    // The display order differs from the kind order: text comes before transition. It must be
    // filled before retranslate(), which ends by laying out these fields.
    m_laidOut = {durationEditor(PhotoDuration), durationEditor(TextDuration), durationEditor(TransitionDuration)};

    for (QLabel *label : {m_labSplit, m_labSplitText, m_labCursor, m_labCursorText})
        initLabelStyle(label, 13);
    initSwitchButtonStyle(m_chkSplit);
    // The stored state is set before the toggled signal is connected, so opening the page is not
    // counted as a use of the switch.
    m_chkSplit->setChecked(showSplitButton(false));
    // Usage is counted at every toggle, whether or not OK follows.
    connect(m_chkSplit, &QAbstractButton::toggled, QGAInfoDelegate::instance(), &QGAInfoDelegate::OnPreferSplit);
    initSwitchButtonStyle(m_chkCursor);
    m_chkCursor->setChecked(cursorJump(false));

    retranslate();
}

QTimePreferWgt::~QTimePreferWgt() = default;

QString QTimePreferWgt::title() const { return tr("Editing"); }

// Kinds start at 1 and the array at 0, so kind 4 gives m_editors[3]. Other kinds give null; the
// callers here skip a null test because their kinds are in range.
QTimeEditWgt *QTimePreferWgt::durationEditor(int kind) const
{
    return kind >= PhotoDuration && kind <= TextDuration ? m_editors[kind - 1] : nullptr;
}

void QTimePreferWgt::retranslate()
{
    QBasePreferWgt::retranslate();
    m_labDuration->setText(QStringLiteral("%1:").arg(tr("Default Duration")));
    m_labDuration->adjustSize();
    durationEditor(PhotoDuration)->setCaption(tr("Photo Duration:"));
    durationEditor(TransitionDuration)->setCaption(tr("Transition Duration:"));
    durationEditor(BehaviourDuration)->setCaption(tr("Effect Duration:"));
    durationEditor(TextDuration)->setCaption(tr("Text Duration:"));
    m_btnReset->setText(tr("Reset to Default"));
    m_btnReset->setFixedWidth(m_btnReset->fontMetrics().horizontalAdvance(m_btnReset->text()) + 20);

    const auto setOption = [](QLabel *heading, const QString &headingText, QLabel *option, const QString &optionText,
                              const QWidget *box) {
        heading->setText(QStringLiteral("%1:").arg(headingText));
        heading->adjustSize();
        option->setText(QStringLiteral("%1:").arg(optionText));
        option->adjustSize();
        // Gives the text the height of its switch, so that the two line up when updateDrawLayout()
        // puts them at the same y.
        option->resize(option->width(), box->height());
    };
    setOption(m_labSplit, tr("Split Button"), m_labSplitText, tr("Show the split button on timeline playhead"),
              m_chkSplit);
    setOption(m_labCursor, tr("Cursor jump method"), m_labCursorText,
              tr("Click on the blank area to jump to the cursor position"), m_chkCursor);
    // Must come last: the switches are placed from the right edges of the texts, whose widths have
    // just changed.
    updateDrawLayout();
}

void QTimePreferWgt::updateDrawLayout()
{
    QBasePreferWgt::updateDrawLayout();
    m_labDuration->move(50, 40);
    // QRect::bottom() is the last row inside, so + 1 + 10 leaves a gap of ten pixels. With a
    // heading 20 high, the fields, each 22 high, start at 70, 102 and 134, and the first option
    // heading at 166.
    int top = m_labDuration->geometry().bottom() + 1 + 10;
    for (QTimeEditWgt *editor : m_laidOut) {
        editor->move(80, top);
        top = editor->geometry().bottom() + 1 + 10;
    }
    // Places a heading, the option text below it and the switch to the right of the text, then
    // returns the top for the next block.
    const auto placeOption = [](QLabel *heading, QLabel *option, QWidget *box, int headingTop) {
        heading->move(50, headingTop);
        option->move(80, heading->geometry().bottom() + 1 + 10);
        box->move(option->geometry().right() + 1 + 10, option->y());
        return box->geometry().bottom() + 1 + 10;
    };
    top = placeOption(m_labSplit, m_labSplitText, m_chkSplit, top);
    placeOption(m_labCursor, m_labCursorText, m_chkCursor, top);
}

void QTimePreferWgt::apply()
{
    for (int kind = PhotoDuration; kind <= TextDuration; ++kind) {
        QTimeEditWgt *editor = durationEditor(kind);
        const qint64 duration = editor->duration();
        const qint64 inForce = defaultDuration(kind);
        // A zero default would make new items impossible: the field goes back to the duration in force.
        if (duration <= 0) {
            // setDuration also clears the edited flag, so the field holds the exact duration in
            // force again. The loop goes on with the remaining kinds.
            editor->setDuration(inForce);
            continue;
        }
        // An unchanged duration is neither cached nor written again. A changed one goes to both,
        // so the running program and the stored setting agree.
        if (duration != inForce) {
            setCachedDefaultDuration(kind, duration);
            writeDefaultDuration(kind, duration);
        }
    }
    if (m_chkSplit->isChecked() != showSplitButton(false))
        setShowSplitButton(m_chkSplit->isChecked(), true);
    if (m_chkCursor->isChecked() != cursorJump(false))
        setCursorJump(m_chkCursor->isChecked(), true);
}

// Fills the four duration fields with the built-in values, including the hidden one, and leaves
// the two switches as they are.
void QTimePreferWgt::OnReset()
{
    for (int kind = PhotoDuration; kind <= TextDuration; ++kind)
        durationEditor(kind)->setDuration(builtinDefaultDuration(kind));
}

void QTimePreferWgt::resetDefault() { OnReset(); }
