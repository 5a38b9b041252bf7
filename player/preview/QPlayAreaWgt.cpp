/*
 * Stacks a borrowed player over its control bar, and gives the editor's detached canvas a window
 * around such a panel. setPlayWidget moves the widgets in and updateDrawLayout shares out the
 * space; with neither widget present the placeholder is placed instead. Full screen is the panel
 * itself turned into a window, so saveLocation has to run before playFullScreen for
 * playExitFullScreen to find its way back. The panel and the canvas window ask for reattaching
 * through emitDetach(false) and leave the actual move to whoever is connected.
 */
#include "player/preview/QPlayAreaWgt.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/QEditorProduct.h"
#include "player/preview/QTLPlayWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>

namespace {
constexpr int kMinimumAttachWidth = 120;
constexpr int kCanvasWidth = 600;
constexpr int kCanvasHeight = 430;
} // namespace

QPlayAreaWgt::QPlayAreaWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setBackgroundColor(QColor(36, 36, 36));
}

QPlayAreaWgt::~QPlayAreaWgt()
{
    // The player and its bar belong to whoever made them: they must not go down with the area.
    for (QWidget *w : {m_player.data(), m_controlBar.data()})
        if (w && w->parentWidget() == this) {
            // The check above skips a widget that has since moved to another parent. Unparenting
            // takes the others off the list of children that QWidget's destructor deletes.
            w->hide();
            w->setParent(nullptr);
        }
}

// Can be called repeatedly: label and button are made once, and their visibility is set anew from
// whether a player is present. Until the first call the area has no placeholder, and the methods
// that use it check for that.
void QPlayAreaWgt::initPlaceholder()
{
    if (!m_label) {
        m_label = new QLabel(this);
        initLabelStyle(m_label, 16);
        m_label->setAlignment(Qt::AlignCenter);
    }
    if (!m_attachButton) {
        m_attachButton = new QGMBaseButton(this);
        initCommonButtonStyle(m_attachButton, kMinimumAttachWidth, 25);
        connect(m_attachButton, &QGMBaseButton::clicked, this, &QPlayAreaWgt::OnBtnAttach);
    }
    m_label->setVisible(!m_player);
    m_attachButton->setVisible(!m_player);
    retranslate();
}

void QPlayAreaWgt::retranslate()
{
    if (!m_label || !m_attachButton)
        return;
    m_label->setText(tr("Canvas is detached"));
    m_attachButton->setText(tr("Reattach Canvas"));
    const int textWidth = QFontMetrics(m_attachButton->font()).horizontalAdvance(m_attachButton->text());
    // The skin fixes the button's size: the width is fixed anew.
    m_attachButton->setFixedWidth(qMax(textWidth + 20, kMinimumAttachWidth));
    placePlaceholder();
}

void QPlayAreaWgt::placePlaceholder()
{
    if (!m_label || !m_attachButton)
        return;
    const int W = width();
    const int H = height();
    // The pair sits around the middle: at a height of 400 the label covers y 180 to 199 and the
    // button starts at 205.
    m_label->setGeometry(10, H / 2 - 20, W - 20, 20);
    m_attachButton->move((W - m_attachButton->width()) / 2, H / 2 + 5);
}

// Widgets held before are only forgotten, neither hidden nor reparented, so the caller has to move
// them elsewhere.
void QPlayAreaWgt::setPlayWidget(QWidget *player, QWidget *controlBar)
{
    m_player = player;
    m_controlBar = controlBar;
    for (QWidget *w : {player, controlBar})
        if (w) {
            if (w->parentWidget() != this)
                w->setParent(this);
            // Needed because setParent hides a widget, even one that was visible before.
            w->show();
        }
    if (m_label)
        m_label->setVisible(!player);
    if (m_attachButton)
        m_attachButton->setVisible(!player);
    updateDrawLayout();
}

void QPlayAreaWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int W = width();
    const int H = height();
    int barHeight = 0;
    // isHidden() is true only for a bar hidden on purpose. isVisible() would also be false while
    // the window has not been shown yet, and the bar would get no space. In an area of 598 x 448
    // the bar takes 85 pixels and leaves 598 x 363 for the player.
    if (m_controlBar && !m_controlBar->isHidden()) {
        barHeight = m_controlBarHeight;
        m_controlBar->setGeometry(0, H - barHeight, W, barHeight);
    }
    if (m_player) {
        m_player->setGeometry(0, 0, W, H - barHeight);
        return;
    }
    if (!m_controlBar)
        placePlaceholder();
}

void QPlayAreaWgt::OnBtnAttach()
{
    emit emitDetach(false);
}

void QPlayAreaWgt::saveLocation()
{
    m_savedGeometry = geometry();
}

void QPlayAreaWgt::playFullScreen()
{
    // The Qt::Window flag makes the panel a top-level window while it keeps its parent. Changing
    // flags hides the widget, so it has to be shown again, here in full screen.
    setWindowFlags(windowFlags() | Qt::Window);
    showFullScreen();
}

void QPlayAreaWgt::playExitFullScreen()
{
    setWindowFlags(windowFlags() & ~Qt::Window);
    showNormal();
    // Comes last because the saved rectangle is in the parent's coordinates and fits only once the
    // panel is a child again.
    setGeometry(m_savedGeometry);
}

void QPlayAreaWgt::keyPressEvent(QKeyEvent *event)
{
    QGMWidget::keyPressEvent(event);
    // Only asks to leave: the owner also has to switch the control bar back, as
    // QMediaPlayerDlg::playExitFullScreen does.
    if (event->key() == Qt::Key_Escape && (windowState() & Qt::WindowFullScreen))
        emit emitExitFullScreen();
}

QPlayCanvasDlg::QPlayCanvasDlg(QWidget *parent)
    : QGMDialogEx(parent)
{
    initPlayDialogFrameStyle(this);
    setWindowIcon(QIcon(appFilePath(QStringLiteral("/image/common/dlg_logo.png"))));
    setUseContentMargins(false);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setTitleText(QStringLiteral("Play"));
    setWindowTitle(EditorProduct::title());
    setMinimumSize(kCanvasWidth, kCanvasHeight);
    resize(kCanvasWidth, kCanvasHeight);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QPlayCanvasDlg::close);
    m_playArea = new QPlayAreaWgt(this);
    updateDrawLayout();
}

void QPlayCanvasDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    if (m_playArea)
        m_playArea->setGeometry(1, 31, width() - 2, height() - 32);
}

void QPlayCanvasDlg::placeGestureWindow()
{
    if (!m_playArea)
        return;
    // The cast gives null for an empty area or another kind of player, and then there is no
    // overlay to place.
    if (auto *player = qobject_cast<QTLPlayWidget *>(m_playArea->playWidget()))
        player->updateGestureOperatingPos();
}

// Closing the window hides it, so the close button ends up here and asks for the canvas to be
// reattached.
void QPlayCanvasDlg::hideEvent(QHideEvent *event)
{
    QGMDialogEx::hideEvent(event);
    // Minimising hides the window too (a spontaneous hide): that is no request to reattach.
    if (!event->spontaneous())
        emit emitDetach(false);
}

// Moving the window sends no move event to the player inside, whose position in its parent stays
// the same, so its overlay is moved from here.
void QPlayCanvasDlg::moveEvent(QMoveEvent *)
{
    placeGestureWindow();
}

void QPlayCanvasDlg::changeEvent(QEvent *)
{
    placeGestureWindow();
}

void QPlayCanvasDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QGMDialogEx::keyPressEvent(event);
}
