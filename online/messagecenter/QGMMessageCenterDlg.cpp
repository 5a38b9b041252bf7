/*
 * Drives a modeless-looking sequence of views in one dialog from two asynchronous answers. load()
 * stores both addresses and starts the state query; its answer arrives in refreshMsgStateInfo(),
 * which either settles on a message view or starts the page load, whose result arrives in
 * loadFinish(). Every change of view goes through setViewState(), which keeps visibility, text,
 * animation and layout in step with m_state. F5 re-enters the sequence at the query, and only from
 * the no-network view.
 */
#include "online/messagecenter/QGMMessageCenterDlg.h"

#include "online/messagecenter/QGMWebWgt.h"
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMInitStyleManager.h"
#include "widgets/QProgressIndicator.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
constexpr int kPageWidth = 768;
constexpr int kPageHeight = 458;
const QColor kLinkColor(254, 202, 65);
} // namespace

QGMMessageCenterDlg::QGMMessageCenterDlg(QWidget *parent)
    : QGMStandardDialog(parent)
{
    // The window comes first because initControls() ends in layoutContent(), which places the
    // controls from the dialog's fixed size.
    initWindow();
    initControls();
}

QGMMessageCenterDlg::~QGMMessageCenterDlg()
{
    // The thread is created without a parent, so nothing else frees it; deleting null is fine when
    // load() was never called.
    delete m_thread;
}

void QGMMessageCenterDlg::initWindow()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QGMInitStyleManager::initStyle(this, 23, QStringLiteral("GM_MSG_CENTER_DLG"));
    setTitleText(tr("Message Center"));
    setWindowTitle(tr("Message Center"));
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    // closeButton() is used only after initCloseButton() on the line before; both close buttons
    // end in onClose(), so either way the thread is stopped first.
    connect(closeButton(), &QGMBaseButton::clicked, this, &QGMMessageCenterDlg::onClose);
    const QGMAppInfo *info = QGMAppInfo::instance();
    const QMargins margins = info->contentMargins();
    // The page area stays exactly 768 by 458; margins, title bar and button bar are added around
    // it, and layoutContent() subtracts the same values again.
    setFixedSize(kPageWidth + margins.left() + margins.right(),
                 kPageHeight + margins.top() + margins.bottom() + info->titleBarHeight() + info->buttonBarHeight());
}

void QGMMessageCenterDlg::initControls()
{
    const QString program = QGMAppInfo::instance()->programName();
    m_checkBox = new QGMCheckBox(this);
    QGMInitStyleManager::initStyle(m_checkBox, 3);
    m_checkBox->setText(tr("Don't show this window again when %1 launches.")
                            .arg(program.isEmpty() ? tr("the program") : program));
    m_checkBox->setChecked(false);
    m_checkBox->adjustSize();
    m_close = new QGMBaseButton(this);
    QGMInitStyleManager::initStyle(m_close, 2, QStringLiteral("QGMMessageCenterDlg::m_btnCancel"));
    m_close->setText(tr("Close"));
    // A style that leaves the button narrower than 40 pixels gets a usable fallback size.
    if (m_close->size().width() < 40)
        m_close->resize(90, 30);
    connect(m_close, &QGMBaseButton::clicked, this, &QGMMessageCenterDlg::onClose);

    m_emptyPicture = new QLabel(this);
    m_emptyPicture->setPixmap(QPixmap(appFilePath(QStringLiteral("/image/MessageCenter/noMessage.png"))));
    m_emptyPicture->adjustSize();
    m_noNetworkPicture = new QLabel(this);
    m_noNetworkPicture->setPixmap(QPixmap(appFilePath(QStringLiteral("/image/MessageCenter/noNetwork.png"))));
    m_noNetworkPicture->adjustSize();
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_busy = new QProgressIndicator(this);
    m_busy->setColor(Qt::white);
    m_busy->resize(50, 50);
    m_web = new QGMWebWgt(this);
    m_web->hide();
    connect(m_web, &QGMWebWgt::emitFinish, this, &QGMMessageCenterDlg::loadFinish);
    // Needs every control above to exist, since it touches the pictures, the busy indicator, the
    // web view and the label without null checks.
    setViewState(StateNone);
    layoutContent();
}

void QGMMessageCenterDlg::layoutContent()
{
    // m_web is the last control initControls() creates, so null means the others may not exist
    // yet.
    if (!m_web)
        return;
    const QGMAppInfo *info = QGMAppInfo::instance();
    const QMargins margins = info->contentMargins();
    const QRect client(margins.left(), margins.top() + info->titleBarHeight(), kPageWidth, kPageHeight);
    m_web->setGeometry(client);
    // The vertical middle of the button bar; the check box and the button are each centred on it
    // by half their own height.
    const int bottom = height() - margins.bottom() - info->buttonBarHeight() / 2;
    m_checkBox->move(margins.left() + 20, bottom - m_checkBox->height() / 2);
    m_close->move(width() - margins.right() - 20 - m_close->width(), bottom - m_close->height() / 2);
    // The picture that shares the block with the label. States without a picture fall back to the
    // busy indicator, which is hidden then, so its position does not matter.
    QWidget *picture = m_state == StateEmpty ? static_cast<QWidget *>(m_emptyPicture)
                       : m_state == StateNoNetwork ? static_cast<QWidget *>(m_noNetworkPicture)
                                                   : static_cast<QWidget *>(m_busy);
    // The width is fixed before adjustSize(), so only the height follows the text and the centred
    // text spans the page area.
    m_label->setFixedWidth(kPageWidth);
    m_label->adjustSize();
    // Picture, a gap of 40 and the label are centred as one block. With a picture 200 high and a
    // label 20 high the block is 260, so it starts (458 - 260) / 2 = 99 below the top of the page
    // area and the label 240 below that.
    const int block = picture->height() + 40 + m_label->height();
    const int top = client.top() + (client.height() - block) / 2;
    for (QWidget *w : {static_cast<QWidget *>(m_emptyPicture), static_cast<QWidget *>(m_noNetworkPicture),
                       static_cast<QWidget *>(m_busy)})
        w->move(client.left() + (client.width() - w->width()) / 2, top);
    m_label->move(client.left(), top + picture->height() + 40);
}

void QGMMessageCenterDlg::setViewState(ViewState state)
{
    m_state = state;
    m_emptyPicture->setVisible(state == StateEmpty);
    m_noNetworkPicture->setVisible(state == StateNoNetwork);
    m_busy->setVisible(state == StateLoading);
    if (state == StateLoading)
        m_busy->startAnimation();
    else
        m_busy->stopAnimation();
    m_web->setVisible(state == StatePage);
    m_label->setVisible(state == StateEmpty || state == StateNoNetwork || state == StateLoading);
    switch (state) {
    case StateEmpty:
        m_label->setText(tr("The Message Center is empty."));
        break;
    case StateNoNetwork:
        // The inner string is completed first and then put into the translated sentence, so its
        // own %1 and %2 never mix with the sentence's. The tags make the label render F5 as
        // coloured rich text.
        m_label->setText(tr("Network connection failed! Please press %1 to refresh and try again.")
                             .arg(QStringLiteral("<a style='color: %1;' >%2</a>").arg(kLinkColor.name(), QStringLiteral("F5"))));
        break;
    case StateLoading:
        m_label->setText(tr("Loading..."));
        break;
    default:
        m_label->clear();
        break;
    }
    // Must follow the switch: the label's height, and with it the centring, depends on the text
    // just set.
    layoutContent();
}

void QGMMessageCenterDlg::load(const QString &pageUrl, const QString &stateUrl)
{
    // Only stores the address; the page is requested in refreshMsgStateInfo() once the service has
    // reported messages.
    m_web->setUrl(pageUrl);
    m_stateUrl = stateUrl;
    setViewState(StateLoading);
    // Created and connected once, then reused by later calls, so one answer does not trigger the
    // slot several times.
    if (!m_thread) {
        m_thread = new QGetMsgStateThread;
        connect(m_thread, &QGetMsgStateThread::emitFinish, this, &QGMMessageCenterDlg::refreshMsgStateInfo);
    }
    m_thread->query(stateUrl);
}

bool QGMMessageCenterDlg::isShowAgain() const
{
    // The box is worded negatively ("Don't show"), so checked means false here; setShowAgain()
    // inverts the same way.
    return !m_checkBox->isChecked();
}

void QGMMessageCenterDlg::setShowAgain(bool show)
{
    m_checkBox->setChecked(!show);
}

void QGMMessageCenterDlg::refreshMsgStateInfo()
{
    if (!m_thread) {
        setViewState(StateEmpty);
        return;
    }
    const MessageState state = m_thread->state();
    // The network is judged first, since the other fields only matter when the service was
    // reached. A false status and a total of 0 both lead to the empty view.
    if (!state.networkOk) {
        setViewState(StateNoNetwork);
    } else if (state.status && state.total != 0) {
        qDebug("-------------------refreshMsgStateInfo--------------------");
        // The view stays on loading until the web widget reports through loadFinish(). An address
        // that is not https is reported as failed from within this call, which ends in the
        // no-network view.
        m_web->navigate();
    } else {
        setViewState(StateEmpty);
    }
}

void QGMMessageCenterDlg::loadFinish(bool ok)
{
    setViewState(ok ? StatePage : StateNoNetwork);
}

void QGMMessageCenterDlg::refreshWeb()
{
    // Ignoring F5 in other states keeps repeated presses from starting a second query while one is
    // under way.
    if (m_state != StateNoNetwork || !m_thread)
        return;
    qDebug("---->refreshWeb");
    m_thread->query(m_stateUrl);
    setViewState(StateLoading);
}

void QGMMessageCenterDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        refreshWeb();
        return;
    }
    QGMStandardDialog::keyPressEvent(event);
}

void QGMMessageCenterDlg::onClose()
{
    // Blocks the user interface until the thread has ended, so the query is over before the dialog
    // closes. The object is kept for the destructor.
    if (m_thread) {
        m_thread->abort();
        m_thread->wait();
    }
    close();
}
