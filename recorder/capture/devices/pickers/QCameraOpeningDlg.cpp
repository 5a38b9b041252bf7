/*
 * Shows a modal box with a spinner and a text beside it, and paints its rounded, see-through
 * background by hand. The animation is tied to the show and hide events, so it runs only while the
 * box is up. The layout derives from the height alone: the spinner is a square between the insets
 * and the text follows it.
 */
#include "recorder/capture/devices/pickers/QCameraOpeningDlg.h"

#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QProgressIndicator.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

const int Inset = 8;
const qreal CornerRadius = 8;

} // namespace

QCameraOpeningDlg::QCameraOpeningDlg(QWidget *parent) : QGMDialog(parent)
{
    setupUi();
    setAttribute(Qt::WA_ShowModal);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Gives the window an alpha channel; without it the cleared corners in paintEvent could not
    // let the desktop through.
    setAttribute(Qt::WA_TranslucentBackground);
    setResizeFlags(0);
    m_wgtIndicator->setAttribute(Qt::WA_TranslucentBackground);
    m_wgtIndicator->setColor(Qt::white);
    // Replaces the form's placeholder text.
    setLabelStyle(m_labText, 0, 0, 12, tr("Camera loading..."), true);
}

QCameraOpeningDlg::~QCameraOpeningDlg() = default;

void QCameraOpeningDlg::setupUi()
{
    setObjectName(QStringLiteral("QCameraOpeningDlg"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Dialog"));
    m_wgtIndicator = new QProgressIndicator(this);
    m_wgtIndicator->setObjectName(QStringLiteral("m_wgtIndicator"));
    m_wgtIndicator->setGeometry(60, 80, 120, 80);
    m_labText = new QLabel(this);
    m_labText->setObjectName(QStringLiteral("m_labText"));
    m_labText->setGeometry(240, 120, 54, 12);
    m_labText->setText(QStringLiteral("TextLabel"));
}

void QCameraOpeningDlg::showEvent(QShowEvent *event)
{
    m_wgtIndicator->startAnimation();
    QGMDialog::showEvent(event);
}

void QCameraOpeningDlg::hideEvent(QHideEvent *event)
{
    m_wgtIndicator->stopAnimation();
    QGMDialog::hideEvent(event);
}

void QCameraOpeningDlg::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    if (!m_wgtIndicator)
        return;
    // At a height of 56 the square is 56 - 16 = 40 wide, the text starts at x = 8 + 40 + 8 = 56,
    // and a label 12 high gets y = 8 + (40 - 12) / 2 = 22.
    const int side = height() - 2 * Inset;
    m_wgtIndicator->setGeometry(Inset, Inset, side, side);
    m_labText->move(Inset + side + Inset, Inset + (side - m_labText->height()) / 2);
}

void QCameraOpeningDlg::paintEvent(QPaintEvent *event)
{
    QGMDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    QPainterPath corners;
    corners.addRect(QRectF(rect()));
    corners = corners.subtracted(box);
    // Painting a transparent colour normally changes nothing. Clear mode sets the corner pixels to
    // zero alpha, wiping what the base class painted there; the mode must go back to SourceOver
    // before the box is filled.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(corners, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(box, QColor(0, 0, 0, 100));
}
