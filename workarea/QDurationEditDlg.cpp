/*
 * Fills the standard dialog with a caption and a time field. The field alone holds the duration,
 * so the setter and the getter go straight to it.
 */
#include "workarea/QDurationEditDlg.h"

#include "editor/common/EditorSkins.h"
#include "player/QTLPlayTimeEdit.h"

#include <QLabel>

QDurationEditDlg::QDurationEditDlg(QWidget *parent) : QGMStandardDlg(parent)
{
    setTitleText(tr("Set Duration"));
    setFixedSize(396, 211);
    addTitleCloseButton();
    m_inputLabel = new QLabel(this);
    initLabelStyle(m_inputLabel, 13);
    m_inputLabel->setText(tr("Input Duration:"));
    m_inputLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timeEdit = createTimeEdit(this);
}

void QDurationEditDlg::setDuration(qint64 duration) { m_timeEdit->setTime(duration); }

qint64 QDurationEditDlg::duration() const { return m_timeEdit->time(); }

void QDurationEditDlg::updateDrawLayout()
{
    QGMStandardDlg::updateDrawLayout();
    const int h = m_timeEdit->height();
    // Centres the row in the space left by 96 pixels, then shifts it down by 38. A field 25 high
    // in the 211 high dialog gets y = 90 / 2 + 38 = 83.
    const int y = (height() - h - 96) / 2 + 38;
    m_inputLabel->setGeometry(8, y, 150, h);
    m_timeEdit->move(m_inputLabel->geometry().right() + 10, y);
}
