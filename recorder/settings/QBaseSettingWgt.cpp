/*
 * Builds and places the title and reset button shared by settings pages, and draws the line beside
 * the title. Derived pages supply the text through title() and override the empty load and reset
 * steps.
 */
#include "recorder/settings/QBaseSettingWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseButton.h"

#include <QLabel>
#include <QPainter>

QBaseSettingWgt::QBaseSettingWgt(QWidget *parent) : QGMWidget(parent)
{
    m_btnReset = new QGMBaseButton(this);
    setWidgetFont(m_btnReset, 12);
    m_btnReset->setTextColors(Qt::white, Qt::white, Qt::white, QColor(119, 115, 115));
    m_btnReset->setStateImageFile(recorderResDir() + QStringLiteral("/image/SettingDlg/btn_reset.png"), 1);
    m_btnReset->setText(tr("Reset"));
    m_btnReset->resize(60, 22);
    m_labTitle = new QLabel(this);
    setLabelStyle(m_labTitle, 0, 0, 14, QString(), true);
    setTextColor(m_labTitle, QPalette::WindowText, Qt::white);
}

QBaseSettingWgt::~QBaseSettingWgt()
{
    delete m_btnReset;
    delete m_labTitle;
}

// title() is pure virtual and cannot be called from the constructor, so the label stays empty
// until this or setTitle runs.
void QBaseSettingWgt::retranslate()
{
    setTitle(title());
}

void QBaseSettingWgt::load() {}

void QBaseSettingWgt::ResetDefault() {}

void QBaseSettingWgt::setTitle(const QString &text)
{
    m_labTitle->setText(text);
    // paintEvent starts its line at the label's right edge, so the label must fit its text.
    m_labTitle->adjustSize();
}

void QBaseSettingWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    m_btnReset->move(width() - m_btnReset->width() - 40, height() - m_btnReset->height() - 12);
    m_labTitle->move(30, 30);
}

void QBaseSettingWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(40, 40, 40));
    const int y = m_labTitle->geometry().center().y();
    // right() is the last pixel inside, hence the + 1 before the 20-pixel gap.
    painter.drawLine(m_labTitle->geometry().right() + 1 + 20, y, width() - 20, y);
}
