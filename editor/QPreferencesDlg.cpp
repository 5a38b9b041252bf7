/*
 * Builds a fixed-size dialog around a tabbed page view and passes its buttons on to the pages. The
 * caller adds the pages one by one with addPage() and then calls showFirstPage() once. m_pages and
 * the tabs are filled together, so one index means the same page in both, and retranslate() relies
 * on that. OK applies the pages and accepts, while Cancel and the close button just close, so
 * whatever the page controls hold is dropped.
 */
#include "editor/QPreferencesDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/QBasePreferWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBtnScrollTabFrame.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMTabScrollView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTranslator>

namespace {

// Has the plain function form that setButtonDecorator() takes. The cast yields null for a button
// that is not a QGMBaseButton, and that null is passed on.
void styleTabButton(QAbstractButton *button) { initScrollTabButtonStyle(qobject_cast<QGMBaseButton *>(button)); }

// Called from the constructor's initializer list, so the buttons exist before the body styles and
// connects them. The parent owns the button.
QGMBaseButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QGMBaseButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

QPreferencesDlg::QPreferencesDlg(QWidget *parent)
    : QGMDialogEx(parent),
      m_btnCancel(makeButton(this, "m_btnCancel")),
      m_btnOk(makeButton(this, "m_btnOk")),
      m_btnResetAll(makeButton(this, "m_btnResetAll"))
{
    setObjectName(QStringLiteral("QPreferencesDlg"));
    initDialogBg1Style(this);
    setWindowTitle(QStringLiteral("Preferences"));
    setTitleText(QStringLiteral("Preferences"));
    setBackgroundCorners(65, 65, 65, 65, 65, 65, 65, 65);
    setFixedSize(776, 666);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);

    initCommonButton1Style(m_btnCancel, 80, 25);
    initCommonButton1Style(m_btnOk, 80, 25);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_btnOk, &QAbstractButton::clicked, this, &QPreferencesDlg::OnBtnOk);
    initCommonButton1Style(m_btnResetAll, 140, 25);
    connect(m_btnResetAll, &QAbstractButton::clicked, this, &QPreferencesDlg::OnReset);

    m_pageView = new QGMTabScrollView(true, this);
    m_pageView->setObjectName(QStringLiteral("m_pageView"));
    QGMTabStyle style = m_pageView->tabStyle();
    // The tab image is a strip of four button states side by side.
    const QImage tabStrip(appFilePath(QStringLiteral("/image/common/btn_scrolltab.png")));
    // A strip 608 pixels wide gives tabs of 608 / 4 = 152, the same extent that is used when the
    // image cannot be loaded.
    style.tabExtent = tabStrip.isNull() ? 152 : tabStrip.width() / 4;
    style.stripColor = QColor(49, 49, 49);
    style.contentColor = QColor(36, 36, 36);
    style.lineWidth = 0;
    m_pageView->setTabStyle(style);
    m_pageView->setScrollMargin(0);
    m_pageView->show();
    auto *pageBar = new QGMScrollBar(Qt::Vertical, m_pageView);
    initScrollBarStyle(pageBar);
    m_pageView->setScrollBar(pageBar, true);
    if (QGMBaseScrollTabFrame *tabs = m_pageView->tabFrame()) {
        auto *tabBar = new QGMScrollBar(Qt::Vertical, tabs);
        initScrollBarStyle(tabBar);
        tabs->setScrollBar(tabBar, true);
        tabs->setButtonDecorator(&styleTabButton);
    }

    // No page has been added yet, so this sets just the dialog's own texts and places the buttons;
    // it needs m_pageView to exist.
    retranslate();
}

QPreferencesDlg::~QPreferencesDlg() = default;

void QPreferencesDlg::addPage(QWidget *page)
{
    auto *preferPage = qobject_cast<QBasePreferWgt *>(page);
    if (!preferPage)
        return;
    // The title is read once here; a later change of language reaches the tab through
    // retranslate().
    m_pageView->addTab(preferPage->title(), QString(), preferPage);
    m_pages.append(preferPage);
}

void QPreferencesDlg::showFirstPage()
{
    m_pageView->rebuildFiller();
    m_pageView->updateDrawLayout();
    m_pageView->setCurrentIndex(0);
}

void QPreferencesDlg::retranslate()
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // The page goes first, so that title() is asked for after the page has taken up the new
        // language.
        m_pages.at(i)->retranslate();
        m_pageView->setTabText(i, m_pages.at(i)->title());
    }
    m_btnCancel->setText(tr("Cancel"));
    m_btnOk->setText(tr("OK"));
    setTitleText(tr("Preferences"));
    m_btnResetAll->setText(tr("Reset All to Default"));
    // Replaces the width of 140 from the constructor, as a translation may be longer: a text 150
    // pixels wide gives a button of 170.
    m_btnResetAll->setFixedWidth(m_btnResetAll->fontMetrics().horizontalAdvance(m_btnResetAll->text()) + 20);
    updateDrawLayout();
}

void QPreferencesDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    const int w = width();
    const int h = height();
    // At 776 x 666 the view gets 760 x 570 and ends at y = 608, which is h - 58, where the button
    // band starts.
    m_pageView->setGeometry(8, 38, w - 16, h - 96);
    // Centres a button in a band 50 pixels high: one of height 25 at h = 666 gets 608 + 12 = 620.
    const auto bandTop = [h](const QWidget *button) { return h - 58 + (50 - button->height()) / 2; };
    // Placed from the right edge inwards, OK before Cancel, because Cancel's position is derived
    // from OK's x.
    m_btnOk->move(w - 28 - m_btnOk->width(), bandTop(m_btnOk));
    m_btnCancel->move(m_btnOk->x() - 16 - m_btnCancel->width(), bandTop(m_btnCancel));
    m_btnResetAll->move(28, bandTop(m_btnResetAll));
}

void QPreferencesDlg::OnBtnOk()
{
    // Pages are applied in tab order and before accept(), so the settings are written by the time
    // the caller sees the dialog accepted.
    for (QBasePreferWgt *page : m_pages)
        page->apply();
    accept();
}

void QPreferencesDlg::OnReset()
{
    for (QBasePreferWgt *page : m_pages)
        page->resetDefault();
}

bool QPreferencesDlg::setLanguge(const QString &path)
{
    // The list's own language (English) has no file: its path is the language folder, which shows the source texts.
    if (!QFileInfo::exists(path))
        return false;
    QTranslator preview;
    if (QFileInfo(path).isFile())
        preview.load(path, QString(), QString(), QString());
    QCoreApplication::installTranslator(&preview);
    // Must run while preview is still installed, since tr() looks the texts up now. The widgets
    // keep the resulting strings, so the dialog stays in that language after preview is gone.
    retranslate();
    // The translator removes itself from the application when it goes.
    return true;
}
