/*
 * Builds a small form for a marker's name, time and comment and lays it out in rows. Callers fill
 * it through the setters and read it back through the getters, with the widgets themselves holding
 * the text. The time goes through a clock field that covers a single day, so a value outside that
 * day is kept beside the field and returned from there.
 */
#include "workarea/QMarkerDlg.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMTextEdit.h"

#include <QLabel>
#include <QTime>

QMarkerDlg::QMarkerDlg(QWidget *parent) : QGMStandardDlg(parent)
{
    setTitleText(tr("Marker Editor"));
    setFixedSize(416, 296);
    addTitleCloseButton();

    m_nameLabel = new QLabel(this);
    m_timeLabel = new QLabel(this);
    m_commentLabel = new QLabel(this);
    for (QLabel *label : {m_nameLabel, m_timeLabel, m_commentLabel}) {
        initLabelStyle(label, 13);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_nameLabel->setText(tr("Name:"));
    m_timeLabel->setText(tr("Time:"));
    m_commentLabel->setText(tr("Comment:"));

    m_nameEdit = new QGMLineEdit(this);
    initLineEditStyle(m_nameEdit, 200, 25);

    m_timeEdit = new QGMDateTimeEdit(this);
    initTimeEditStyle(m_timeEdit, 200, 25);
    initTahomaFont(m_timeEdit, 14);
    m_timeEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The skin may have added image step buttons; the time here is shown, not stepped.
    for (QGMBaseButton *button : {m_timeEdit->upButton(), m_timeEdit->downButton()})
        if (button)
            button->hide();
    m_timeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss.zzz"));
    // Disabled, so the user cannot alter the value that time() later reads back.
    m_timeEdit->setEnabled(false);

    m_commentEdit = new QGMTextEdit(this);
    initTextEditStyle(m_commentEdit);
    m_commentEdit->textEdit()->setPlaceholder(tr("Add your comments here"));

    m_nameEdit->setFocus();
}

void QMarkerDlg::setName(const QString &name) { m_nameEdit->setText(name); }

QString QMarkerDlg::name() const { return m_nameEdit->text(); }

void QMarkerDlg::setComment(const QString &comment) { m_commentEdit->textEdit()->setPlainText(comment); }

QString QMarkerDlg::comment() const { return m_commentEdit->textEdit()->toPlainText(); }

void QMarkerDlg::setTime(qint64 time)
{
    const qint64 ms = qint64(time / 1000.0);
    const qint64 hours = ms / 3600000;
    // Each part is what remains after the larger ones: 3723456789 µs is 3723456 ms, so 1 hour, 62
    // - 60 = 2 minutes, 3 seconds and 456 ms. QTime is invalid for 24 hours or more and for
    // negative parts, which selects the branch below.
    const QTime shown(int(hours), int(ms / 60000 - hours * 60), int(ms / 1000 - (ms / 60000) * 60), int(ms % 1000));
    m_outOfDay = !shown.isValid();
    if (m_outOfDay) {
        // 25 hours is shown as 00:00:00.000, yet time() still returns 90000000000.
        m_outOfDayTime = ms * 1000;
        m_timeEdit->setTime(QTime(0, 0));
        return;
    }
    m_timeEdit->setTime(shown);
}

qint64 QMarkerDlg::time() const
{
    if (m_outOfDay)
        return m_outOfDayTime;
    const QTime t = m_timeEdit->time();
    // The cast makes the whole sum 64-bit; the last moment of a day, 86399999000 µs, does not fit
    // in 32 bits.
    return ((qint64(t.hour()) * 3600 + t.minute() * 60 + t.second()) * 1000 + t.msec()) * 1000;
}

void QMarkerDlg::updateDrawLayout()
{
    QGMStandardDlg::updateDrawLayout();
    // Each row is placed from the bottom of the one above, so the edits must be positioned in this
    // order, and each before its label.
    m_nameEdit->move(125, 75);
    m_nameLabel->setGeometry(8, m_nameEdit->y(), 110, m_nameEdit->height());
    m_timeEdit->move(125, m_nameEdit->geometry().bottom() + 10);
    m_timeLabel->setGeometry(8, m_timeEdit->y(), 110, m_timeEdit->height());
    m_commentEdit->setGeometry(125, m_timeEdit->geometry().bottom() + 10, 200, 60);
    // Uses the time row's height, not the comment box's 60, to keep the label beside the first
    // line of text.
    m_commentLabel->setGeometry(8, m_commentEdit->y(), 110, m_timeEdit->height());
}
