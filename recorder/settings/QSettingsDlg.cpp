/*
 * Builds a fixed-size dialog around a list of setting pages and carries the effect of its buttons
 * to all of them. Callers add pages with addPage, end with finishPages and may then pick one with
 * showPage. The page list and the tab view are filled together, so one index serves both. The two
 * questions the dialog can ask run through askWithReminder, and its check box decides the remind
 * flags in the shared general settings.
 */
#include "recorder/settings/QSettingsDlg.h"

#include "recorder/app/common/QAskTipDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/QBaseSettingWgt.h"
#include "recorder/settings/QHotkeySettingWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBtnScrollTabFrame.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMTabScrollView.h"

namespace {

// A question with two answers and a "Don't remind me" box; the first answer gives 1, the second 2, closing 0.
int askWithReminder(QWidget *parent, int icon, const QString &text, const QString &first, const QString &second,
                    bool *dontRemind)
{
    QAskTipDlg ask(parent);
    QGMMessageBoxResource resource = ask.resource();
    resource.yesText = first;
    resource.noText = second;
    ask.setResource(resource);
    ask.setIconType(icon);
    ask.setText(text);
    ask.setButtons(QGMMessageBox::YesNoSet | QGMMessageBox::HighlightFirst);
    ask.setCheckText(QSettingsDlg::tr("Don't remind me"));
    // The pointer is handed on to the dialog, so the bool has to outlive exec. Both callers pass a
    // local that starts as false and read it only afterwards.
    ask.setDontAskFlag(dontRemind);
    // The cast gives null for a parent of another class and for no parent; centring is then
    // skipped.
    if (auto *frame = dynamic_cast<QBaseDrawWidget *>(parent))
        frame->centerWidget(&ask);
    const int result = ask.exec();
    return result == QGMMessageBox::YesResult ? 1 : (result == QGMMessageBox::NoResult ? 2 : 0);
}

// Passed to the tab strip as a plain function pointer. A button that is not a QGMBaseButton keeps
// its own look.
void styleTabButton(QAbstractButton *button)
{
    if (auto *skinned = qobject_cast<QGMBaseButton *>(button))
        setSettingTabButtonStyle(skinned);
}

QGMBaseButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QGMBaseButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

QSettingsDlg::QSettingsDlg(QWidget *parent) : QGMDialog(parent)
{
    setObjectName(QStringLiteral("QSettingsDlg"));
    m_btnReset = makeButton(this, "m_btnReset");
    m_btnOK = makeButton(this, "m_btnOK");
    m_btnCancel = makeButton(this, "m_btnCancel");
    m_btnClose = makeButton(this, "m_btnClose");
    m_tabScrollView = new QGMTabScrollView(true, this);
    m_tabScrollView->setObjectName(QStringLiteral("m_tabScrollView"));
    // These three are hidden further down, but their pointers stay valid for code that reaches
    // them as public members.
    m_btnMin = makeButton(this, "m_btnMin");
    m_btnRestore = makeButton(this, "m_btnRestore");
    m_btnMax = makeButton(this, "m_btnMax");

    setDialogBackground(this);
    setWindowTitle(tr("Preferences"));
    setTitleText(tr("Preferences"));
    setFixedSize(796, 620);

    m_btnMax->hide();
    m_btnRestore->hide();
    m_btnMin->hide();
    setColorButtonStyle(m_btnOK);
    m_btnOK->setText(tr("OK"));
    connect(m_btnOK, &QGMBaseButton::clicked, this, &QSettingsDlg::OnBtnOK);
    setCommonButtonStyle(m_btnCancel);
    m_btnCancel->setText(tr("Cancel"));
    connect(m_btnCancel, &QGMBaseButton::clicked, this, &QSettingsDlg::OnBtnCancel);
    setWidgetFont(m_btnClose, 12);
    m_btnClose->setTextColor(Qt::white);
    m_btnClose->setStateImageFile(recorderResDir() + QStringLiteral("/image/btn_close.png"), 1);
    m_btnClose->setToolTip(tr("Close"));
    // Shares the slot of Cancel, so closing this way also makes the pages reload their state.
    connect(m_btnClose, &QGMBaseButton::clicked, this, &QSettingsDlg::OnBtnCancel);
    setResetButtonStyle(m_btnReset, 120, 25);
    m_btnReset->setText(tr("Reset to Default"));
    connect(m_btnReset, &QGMBaseButton::clicked, this, &QSettingsDlg::OnBtnResetAll);

    // The style is edited in a local copy and takes effect with setTabStyle; fields not named here
    // keep their values.
    QGMTabStyle style = m_tabScrollView->tabStyle();
    style.tabExtent = 164;
    style.stripColor = QColor(24, 24, 24);
    style.contentColor = QColor(24, 24, 24);
    style.lineWidth = 1;
    style.lineColor = QColor(64, 64, 64);
    m_tabScrollView->setTabStyle(style);
    m_tabScrollView->setScrollMargin(0);
    m_tabScrollView->setBackgroundColor(QColor(24, 24, 24));
    m_tabScrollView->show();
    auto *pageBar = new QGMScrollBar(Qt::Vertical, m_tabScrollView);
    setDarkScrollBarStyle(pageBar);
    m_tabScrollView->setScrollBar(pageBar, true);
    if (QGMBaseScrollTabFrame *strip = m_tabScrollView->tabFrame()) {
        auto *stripBar = new QGMScrollBar(Qt::Vertical, strip);
        setDarkScrollBarStyle(stripBar);
        strip->setScrollBar(stripBar, true);
        strip->setButtonDecorator(&styleTabButton);
    }
}

QSettingsDlg::~QSettingsDlg() = default;

// A null page is ignored. Adding to the tab view and to m_pages in the same step keeps the tab
// index equal to the list index, which showPage and hotkeyWarningDue rely on.
void QSettingsDlg::addPage(QBaseSettingWgt *page, bool)
{
    if (!page)
        return;
    m_tabScrollView->addTab(page->title(), QString(), page);
    m_pages.append(page);
}

// To be called once the last page has been added, as the filler is rebuilt for the tabs present at
// that moment.
void QSettingsDlg::finishPages()
{
    m_tabScrollView->rebuildFiller();
    m_tabScrollView->setCurrentIndex(0);
}

// The first page with this exact title wins; without a match the current page stays.
void QSettingsDlg::showPage(const QString &title)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i)->title() == title) {
            m_tabScrollView->setCurrentIndex(i);
            return;
        }
    }
}

// Gives -1 when there is no tab strip, a value that equals no index in m_pages.
int QSettingsDlg::currentPageIndex() const
{
    QGMBaseScrollTabFrame *strip = m_tabScrollView->tabFrame();
    return strip ? strip->currentIndex() : -1;
}

void QSettingsDlg::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    const int w = width();
    const int h = height();
    // At 796 x 620 the tab view covers y 38 to 562, which leaves 58 pixels below for the button
    // row.
    m_tabScrollView->setGeometry(8, 38, w - 16, h - 96);
    m_btnClose->move(w - m_btnClose->width() - 8, 8);
    // Centres the row in a 50 pixel band: a button 25 high lands at 562 + 12 = 574.
    const int y = h - 58 + (50 - m_btnReset->height()) / 2;
    m_btnReset->move(20, y);
    m_btnCancel->move(w - m_btnCancel->width() - 28, y);
    m_btnOK->move(m_btnCancel->x() - 16 - m_btnOK->width(), y);
}

// True only while the hotkey page is the one on show, so a user who presses OK from another page
// is not asked. The page is found by its title, which must read the same as the text translated
// here.
bool QSettingsDlg::hotkeyWarningDue() const
{
    if (!RecorderSettings::getInstance()->general->remindHotkeyOccupied)
        return false;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i)->title() != tr("Hotkeys"))
            continue;
        auto *hotkeys = qobject_cast<QHotkeySettingWgt *>(m_pages.at(i));
        return currentPageIndex() == i && hotkeys && hotkeys->hasUnregisteredHotkey();
    }
    return false;
}

void QSettingsDlg::OnBtnOK()
{
    GeneralSettings *general = RecorderSettings::getInstance()->general;
    if (hotkeyWarningDue()) {
        bool dontRemind = false;
        const int result = askWithReminder(this, QGMMessageBox::WarningIcon,
                                           tr("Your hotkey(s) is occupied by other program. It is\nrecommended to "
                                              "chang it. Otherwise multiple tasks will be\nexecuted simultaneously."),
                                           tr("Change hotkey"), tr("Ignore"), &dontRemind);
        // Set whichever answer was given, so the box also counts when the user goes back to change
        // a hot key.
        general->remindHotkeyOccupied = !dontRemind;
        // Only "Ignore" (2) goes on; "Change hotkey" (1) and closing the question (0) leave the
        // dialog open with nothing applied.
        if (result != 2)
            return;
    }
    // All pages apply first, so that one saveAll covers the changes of every page.
    for (QBaseSettingWgt *page : m_pages)
        page->apply();
    RecorderSettings::getInstance()->saveAll();
    accept();
}

void QSettingsDlg::OnBtnCancel()
{
    for (QBaseSettingWgt *page : m_pages)
        page->load();
    close();
}

void QSettingsDlg::OnBtnResetAll()
{
    GeneralSettings *general = RecorderSettings::getInstance()->general;
    if (general->remindResetAll) {
        bool dontRemind = false;
        // Anything but the first answer stops here, before the reminder flag is touched: a ticked
        // box counts only together with OK.
        if (askWithReminder(this, QGMMessageBox::HelpIcon, tr("Are you sure to reset all the settings to default?"),
                            tr("OK"), tr("Cancel"), &dontRemind) != 1)
            return;
        general->remindResetAll = !dontRemind;
    }
    // The dialog stays open after the reset and saveAll is not called here; that happens in
    // OnBtnOK.
    for (QBaseSettingWgt *page : m_pages)
        page->ResetDefault();
}
