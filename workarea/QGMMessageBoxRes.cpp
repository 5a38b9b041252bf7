/*
 * Extends the message box with two captions and a check box, and places them from the same margins
 * and button bar height that the base box's resource gives. The base layout runs first, then the
 * additions are put around the button row.
 */
#include "workarea/QGMMessageBoxRes.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QLabel>

QGMMessageBoxRes::QGMMessageBoxRes(QWidget *parent) : QGMMessageBox(parent)
{
    m_matchLabel = new QLabel(tr("Match to Media:"), this);
    m_keepLabel = new QLabel(tr("Keep Project Settings:"), this);
    for (QLabel *label : {m_matchLabel, m_keepLabel}) {
        label->resize(125, 20);
        initLabelStyle(label, 13);
    }
    // Built last, so a non-null m_alwaysAsk tells updateDrawLayout that both captions exist as
    // well.
    m_alwaysAsk = new QGMCheckBox(this);
    m_alwaysAsk->setText(tr("Always Ask"));
    initCheckBoxStyle(m_alwaysAsk);
    m_alwaysAsk->adjustToText();
}

void QGMMessageBoxRes::updateDrawLayout()
{
    QGMMessageBox::updateDrawLayout();
    // The base constructor lays the frame out before the children exist.
    if (!m_alwaysAsk)
        return;
    const QGMMessageBoxResource r = resource();
    const int inset = r.buttonRightInset;
    const int rowTop = height() - r.marginBottom - r.buttonBarHeight;
    // Sized again here: the dialog's font reaches the box after it was built.
    m_alwaysAsk->adjustToText();
    m_alwaysAsk->move(r.marginLeft + inset, rowTop + (r.buttonBarHeight - m_alwaysAsk->height()) / 2);
    // The captions start 15 above the button row and are placed from the right edge: with a width
    // of 125, the match caption starts 140 to the left of the keep caption.
    const int captionTop = height() - r.marginBottom - r.buttonBarHeight - 15;
    m_keepLabel->move(width() - r.marginRight - inset - m_keepLabel->width(), captionTop);
    m_matchLabel->move(m_keepLabel->x() - 15 - m_matchLabel->width(), captionTop);
}
