/*
 * Creates and places the title-band buttons of two dialog base classes. Both classes fill their
 * button members through replaceTitleButton and position them in updateDrawLayout, so a newly
 * created button gets its place only when that layout next runs.
 */
#include "editor/common/QGMStandardDialog.h"

#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMInitStyleManager.h"

// The old button's signal connections go with it, so callers must connect again after each call
// and drop any pointer they kept. An empty slot is fine, as deleting null does nothing.
QGMBaseButton *replaceTitleButton(QWidget *dialog, QGMBaseButton *&slot, const QString &imagePath, bool visible)
{
    delete slot;
    slot = new QGMBaseButton(dialog);
    slot->setStateImageFile(imagePath, 0);
    if (!visible)
        slot->hide();
    return slot;
}

QGMStandardDialog::QGMStandardDialog(QWidget *parent) : QGMDialog(parent) { setResizeFlags(0); }

// Deleting a child widget also removes it from its parent, so the base destructor does not delete
// these buttons a second time.
QGMStandardDialog::~QGMStandardDialog()
{
    delete m_closeButton;
    delete m_titleButton1;
    delete m_titleButton2;
}

void QGMStandardDialog::initCloseButton(const QString &imagePath, bool visible)
{
    replaceTitleButton(this, m_closeButton, imagePath, visible)->setToolTip(tr("Close"));
}

void QGMStandardDialog::setTitleButton1(const QString &imagePath, bool visible)
{
    replaceTitleButton(this, m_titleButton1, imagePath, visible);
}

void QGMStandardDialog::setTitleButton2(const QString &imagePath, bool visible)
{
    replaceTitleButton(this, m_titleButton2, imagePath, visible);
}

void QGMStandardDialog::setUseContentMargins(bool use) { m_useContentMargins = use; }

void QGMStandardDialog::updateDrawLayout()
{
    // Only the close button is placed here; the other two are left to layoutContent. With width
    // 400, right margin 10 and a 30 px button, x is 360.
    if (m_closeButton) {
        if (m_useContentMargins) {
            const QMargins m = QGMAppInfo::instance()->contentMargins();
            m_closeButton->move(width() - m.right() - m_closeButton->width(), m.top());
        } else {
            m_closeButton->move(width() - m_closeButton->width() - 1, 1);
        }
    }
    // Runs even without a close button, and last, so an override can align to the close button's
    // final position.
    layoutContent();
}

void QGMStandardDialog::applyTextColor(QWidget *widget)
{
    if (!widget)
        return;
    QGMStyleColors colors;
    QGMInitStyleManager::instance()->fillColor(colors);
    // Starts from a default palette, not the widget's current one, so other roles set on the
    // widget earlier are not kept.
    QPalette palette;
    palette.setColor(QPalette::WindowText, colors.windowText);
    widget->setPalette(palette);
}

QGMDialogEx::QGMDialogEx(QWidget *parent) : QGMDialog(parent) { setResizeFlags(0); }

QGMDialogEx::~QGMDialogEx()
{
    delete m_closeButton;
    delete m_maximizeButton;
    delete m_restoreButton;
}

void QGMDialogEx::initCloseButton(const QString &imagePath, bool visible)
{
    replaceTitleButton(this, m_closeButton, imagePath, visible)->setToolTip(tr("Close"));
}

void QGMDialogEx::setMaximizeButton(const QString &imagePath, bool visible)
{
    replaceTitleButton(this, m_maximizeButton, imagePath, visible);
}

void QGMDialogEx::setRestoreButton(const QString &imagePath, bool visible)
{
    replaceTitleButton(this, m_restoreButton, imagePath, visible);
}

void QGMDialogEx::setUseContentMargins(bool use) { m_useContentMargins = use; }

void QGMDialogEx::updateDrawLayout()
{
    // The other buttons are placed relative to the close button, so without one nothing moves. A
    // hidden close button still serves as the anchor.
    if (!m_closeButton)
        return;
    if (m_useContentMargins)
        m_closeButton->move(width() - m_closeButton->width() - 8, 8);
    else
        m_closeButton->move(width() - m_closeButton->width() - 1, 1);
    // At width 800 with margins on and 40 px buttons, close sits at x 752 and both others at 712.
    const QPoint corner(m_closeButton->x(), m_closeButton->y());
    for (QGMBaseButton *button : {m_maximizeButton, m_restoreButton})
        if (button)
            button->move(corner.x() - button->width(), corner.y());
}
