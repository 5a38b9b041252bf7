/*
 * Hosts a QMainCombinerWgt editor above a bottom row of buttons and forwards dialog events to it.
 * OK uses the inherited OnBtnOk, which calls mediaDataApply and through it the editor's
 * applyEdits, while reject first asks the editor's closeCheck. A layout pass places the buttons
 * and the editor; moves and window state changes make the editor update its gesture position. The
 * editor pointer is null early in construction and once the destructor has cleared it, so these
 * handlers test it.
 */
#include "QCombinerMediaEditDlg.h"

#include "QMainCombinerWgt.h"

#include "editor/common/EditorSkins.h"
#include "player/preview/QTLPlayWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QEvent>
#include <QShortcut>

QCombinerMediaEditDlg::QCombinerMediaEditDlg(const QMediaFormatInfo &format, QWidget *parent)
    : QBaseSettingDlg(format, parent)
{
    setResizeFlags(3);
    setTitleText(tr("Advanced Text Edit"));
    setWindowTitle(tr("Advanced Text Edit"));
    setMinimumSize(1025, 540);
    resize(1100, 690);
    setMaximizeButton(appFilePath(QStringLiteral("/image/btn_max.png")), true);
    setRestoreButton(appFilePath(QStringLiteral("/image/btn_restore.png")), false);
    // One slot serves both buttons, because resizeShow picks the visible one from the window
    // state.
    connect(maximizeButton(), &QPushButton::clicked, this, &QCombinerMediaEditDlg::OnBtnMax);
    connect(restoreButton(), &QPushButton::clicked, this, &QCombinerMediaEditDlg::OnBtnMax);

    m_editor = new QMainCombinerWgt(this);
    m_editor->show();
    m_btnOk = new QGMBaseButton(this);
    m_btnOk->setText(tr("OK"));
    initCommonButton1Style(m_btnOk, 80, 25);
    m_btnCancel = new QGMBaseButton(this);
    m_btnCancel->setText(tr("Cancel"));
    initCommonButton1Style(m_btnCancel, 80, 25);
    m_btnSaveAs = new QGMBaseButton(this);
    m_btnSaveAs->setText(tr("Save As Custom"));
    initCommonButton1Style(m_btnSaveAs, 120, 25);
    connect(m_btnOk, &QPushButton::clicked, this, &QCombinerMediaEditDlg::OnBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnSaveAs, &QPushButton::clicked, m_editor, &QMainCombinerWgt::saveAsCustom);

    auto *space = new QShortcut(QKeySequence(QStringLiteral("space")), this);
    connect(space, &QShortcut::activated, this, &QCombinerMediaEditDlg::OnPlayPause);
}

QCombinerMediaEditDlg::~QCombinerMediaEditDlg()
{
    // Deleted while this object is still a complete QCombinerMediaEditDlg, not later with the
    // other children in the QWidget destructor. The null then makes playerWidget report no player.
    delete m_editor;
    m_editor = nullptr;
}

QBasePlayWidget *QCombinerMediaEditDlg::playerWidget() const
{
    return m_editor ? m_editor->player() : nullptr;
}

void QCombinerMediaEditDlg::mediaDataApply()
{
    m_editor->applyEdits();
}

void QCombinerMediaEditDlg::reject()
{
    // A false answer leaves the dialog open, as the base reject isn't reached. OK ends in accept,
    // so it doesn't ask.
    if (!m_editor->closeCheck())
        return;
    QBaseSettingDlg::reject();
}

void QCombinerMediaEditDlg::OnPlayPause()
{
    m_editor->OnPlayChange();
}

void QCombinerMediaEditDlg::OnBtnMax()
{
    showMaxRestore();
    resizeShow();
}

void QCombinerMediaEditDlg::resizeShow()
{
    const bool maximised = isMaximized();
    maximizeButton()->setVisible(!maximised);
    restoreButton()->setVisible(maximised);
}

void QCombinerMediaEditDlg::updateDrawLayout()
{
    QBaseSettingDlg::updateDrawLayout();
    if (!m_editor)
        return;
    // At 1100 by 690 with 25 px high buttons, y is 640 + 12 = 652, and Cancel and OK, 80 px wide,
    // land at x = 999 and 903.
    const int y = height() - 50 + (49 - m_btnCancel->height()) / 2;
    m_btnCancel->move(width() - 21 - m_btnCancel->width(), y);
    m_btnOk->move(m_btnCancel->x() - 16 - m_btnOk->width(), y);
    // As wide as its text (which a translation may lengthen) plus 20 px, never below 120 px.
    const int saveWidth = qMax(120, m_btnSaveAs->fontMetrics().horizontalAdvance(m_btnSaveAs->text()) + 20);
    // A text 130 px wide gives 150, one of 90 px gives the minimum of 120. The text rectangle
    // depends on the button's size, so both change together.
    if (m_btnSaveAs->width() != saveWidth) {
        m_btnSaveAs->setFixedSize(saveWidth, 25);
        m_btnSaveAs->setTextRect(0, 0, saveWidth - 1, 24);
    }
    m_btnSaveAs->move(21, y);
    // At a height of 690 the editor takes 608 px from y = 31 and ends one pixel above the 50 px
    // button band.
    m_editor->setGeometry(1, 31, width() - 2, height() - 82);
    resizeShow();
}

void QCombinerMediaEditDlg::moveEvent(QMoveEvent *event)
{
    QBaseSettingDlg::moveEvent(event);
    if (m_editor)
        m_editor->updatePlayerGestureOperatingPos();
}

void QCombinerMediaEditDlg::changeEvent(QEvent *event)
{
    QBaseSettingDlg::changeEvent(event);
    if (m_editor && event->type() == QEvent::WindowStateChange)
        m_editor->updatePlayerGestureOperatingPos();
}
