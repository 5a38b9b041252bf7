/*
 * Builds a fixed-size progress dialog and keeps its bar, percentage label and Cancel button in
 * place. The constructor sets the styles, texts and start values; setProgress then feeds the bar
 * and the label and runs the layout again, because the label's width changes with its text. The
 * close button and Cancel share onClose.
 */
#include "recorder/history/QConvertProgressDlg.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include <QLabel>

namespace recorder {

QConvertProgressDlg::QConvertProgressDlg(QWidget *parent)
    : QGMDialogEx(parent)
    , m_btnCancel(new QGMBaseButton(this))
    , m_lblConvert(new QLabel(this))
    , m_bpConvert(new QGMBaseProgress(this))
    , m_labPro(new QLabel(this))
{
    setObjectName(QStringLiteral("QConvertProgressDlg"));
    resize(478, 154);
    m_btnCancel->setGeometry(370, 120, 75, 23);
    m_lblConvert->setGeometry(20, 50, 71, 20);
    m_bpConvert->setGeometry(40, 80, 371, 16);
    m_labPro->setGeometry(350, 50, 54, 12);
    m_btnCancel->setText(tr("Cancel"));

    setDialogBackground4(this);
    setTitleText(tr("Export"));
    setWindowTitle(tr("Export"));
    initCloseButton(recorderResDir() + QStringLiteral("/image/btn_close.png"), true);
    if (closeButton())
        connect(closeButton(), &QAbstractButton::clicked, this, &QConvertProgressDlg::onClose);

    setCommonButtonStyle(m_btnCancel);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QConvertProgressDlg::onClose);

    setWidgetFont(m_lblConvert, 12);
    setTextColor(m_lblConvert, QPalette::WindowText, Qt::white);
    m_lblConvert->setText(tr("Exporting file, please wait..."));
    m_lblConvert->adjustSize();

    m_bpConvert->setBackgroundImageFile(recorderResDir() + QStringLiteral("/image/PlayerImage/slider_bottom.png"));
    m_bpConvert->setFillImageFile(recorderResDir() + QStringLiteral("/image/PlayerImage/slider_play_top.png"));
    m_bpConvert->setOrientation(QGMBaseProgress::HorizontalBar);
    m_bpConvert->setCornerRadius(4);
    m_bpConvert->clearFormat();
    m_bpConvert->setRange(0, 100);
    m_bpConvert->setValue(0.0);

    m_labPro->setText(QStringLiteral("0%"));
    m_labPro->adjustSize();

    setFixedSize(438, 146);
}

// The bar gets the fraction, while the label cuts it off: 99.9 shows as "99%". The value is passed
// on without a range check here.
void QConvertProgressDlg::setProgress(float percent)
{
    m_bpConvert->setValue(double(percent));
    m_labPro->setText(QString::number(int(percent)) + QLatin1Char('%'));
    m_labPro->adjustSize();
    updateDrawLayout();
}

// close() runs before the signal goes out, so a directly connected slot runs after the dialog has
// handled the close.
void QConvertProgressDlg::onClose()
{
    close();
    emit emitCancel();
}

void QConvertProgressDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    const int w = width();
    const int h = height();
    m_lblConvert->move(28, 58);
    const int barHeight = m_bpConvert->height();
    // At 438 by 146 with a bar 16 high, y is (146 - 16 - 46) / 2 + 38 = 80 and the width is 382.
    m_bpConvert->setGeometry(28, (h - barHeight - 46) / 2 + 38, w - 56, barHeight);
    // QRect::right() is one less than x + width, so the + 1 gives the true edge, 28 + 382 = 410.
    // The label ends there whether it reads "5%" or "100%".
    m_labPro->move(m_bpConvert->geometry().right() + 1 - m_labPro->width(), m_lblConvert->y());
    m_btnCancel->move(w - m_btnCancel->width() - 28, h - m_btnCancel->height() - 20);
}

} // namespace recorder
