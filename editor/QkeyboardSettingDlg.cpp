/*
 * Frames the shortcut page with its title, close button and a bottom row of buttons. The
 * constructor fixes the window size first, then creates the children and lays them out from that
 * size. The manager and Reset All are passed on to the page, and OK merely accepts the dialog.
 */
#include "editor/QkeyboardSettingDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/QShortcutSetWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QFontMetrics>

QkeyboardSettingDlg::QkeyboardSettingDlg(QWidget *parent) : QGMStandardDialog(parent)
{
    initWindow();
    createChildren();
}

// Deleting a child widget also removes it from its parent, so the base destructor will not delete
// the page a second time.
QkeyboardSettingDlg::~QkeyboardSettingDlg() { delete m_page; }

void QkeyboardSettingDlg::initWindow()
{
    initDialogBg1Style(this);
    setWindowTitle(tr("Keyboard Shortcuts"));
    setTitleText(tr("Keyboard Shortcuts"));
    setFixedSize(816, 691);
}

void QkeyboardSettingDlg::createChildren()
{
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
    m_cancelButton = new QGMBaseButton(this);
    m_okButton = new QGMBaseButton(this);
    m_resetAllButton = new QGMBaseButton(this);
    initCommonButton1Style(m_cancelButton, 80, 25);
    initCommonButton1Style(m_okButton, 80, 25);
    initCommonButton1Style(m_resetAllButton, 140, 25);
    m_cancelButton->setText(tr("Cancel"));
    m_okButton->setText(tr("OK"));
    m_resetAllButton->setText(tr("Reset All to Default"));
    // Fits the width to the translated text plus 20 pixels, replacing the 140 given above.
    m_resetAllButton->resize(QFontMetrics(m_resetAllButton->font()).horizontalAdvance(m_resetAllButton->text()) + 20,
                             m_resetAllButton->height());
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_okButton, &QAbstractButton::clicked, this, &QkeyboardSettingDlg::OnBtnOk);
    connect(m_resetAllButton, &QAbstractButton::clicked, this, &QkeyboardSettingDlg::OnReset);
    m_page = new QShortcutSetWgt(this);
    m_page->show();
    layoutContent();
}

void QkeyboardSettingDlg::setShortcutManager(QGMAppShortcutManager *manager) { m_page->setManager(manager); }

void QkeyboardSettingDlg::OnBtnOk() { accept(); }

void QkeyboardSettingDlg::OnReset() { m_page->resetAllStToDefault(); }

void QkeyboardSettingDlg::layoutContent()
{
    // The page is created last, so a null page means the children are not complete and there is
    // nothing to place yet.
    if (!m_page)
        return;
    const int w = width();
    const int h = height();
    // At 816 by 691 the band starts at 633, where the page ends (38 + 595). Buttons of 80 by 25
    // get y = 645, with Cancel at x = 708 and OK at 612, 16 pixels apart.
    const int band = h - 58;
    m_cancelButton->move(w - 28 - m_cancelButton->width(), band + (50 - m_cancelButton->height()) / 2);
    m_okButton->move(w - 44 - m_okButton->width() - m_cancelButton->width(), band + (50 - m_okButton->height()) / 2);
    m_resetAllButton->move(28, band + (50 - m_resetAllButton->height()) / 2);
    m_page->setGeometry(8, 38, w - 16, h - 96);
}
