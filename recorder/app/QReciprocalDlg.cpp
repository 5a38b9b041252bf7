/*
 * A 100 ms timer, started by the constructor itself, lowers one counter, and each tick asks for a
 * repaint that derives the digit from it. The hot key texts are looked up once during
 * construction, so a key changed while the dialog exists does not show. The tick that brings the
 * counter to zero stops the timer and hides the dialog.
 */
#include "recorder/app/QReciprocalDlg.h"

#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/RecorderHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

QReciprocalDlg::QReciprocalDlg(QWidget *parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QReciprocalDlg"));
    resize(400, 300);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QLatin1String(RecorderTitle));
    resize(345, 308);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &QReciprocalDlg::OnReciprocalCount);
    m_timer->start(100);
    QShortCutManager *manager = QShortCutManager::getInstance();
    // A hot key that is not found leaves its text empty, and its column then shows only the label.
    if (QGlobalShortCut *s = manager->findShortCut(2))
        m_startStopText = s->shortcutText();
    if (QGlobalShortCut *s = manager->findShortCut(1))
        m_pauseResumeText = s->shortcutText();
    if (QGlobalShortCut *s = manager->findShortCut(3))
        m_screenshotText = s->shortcutText();
}

QReciprocalDlg::~QReciprocalDlg() = default;

void QReciprocalDlg::OnReciprocalCount()
{
    --m_count;
    update();
    if (m_count <= 0) {
        m_timer->stop();
        hide();
    }
}

void QReciprocalDlg::paintEvent(QPaintEvent *)
{
    if (m_count >= 30 || m_count <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 125));
    const QRect digitBox(0, 0, 345, 230);
    painter.drawRoundedRect(digitBox, 8, 8);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(150);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Counts 29 to 20 give 3, 19 to 10 give 2 and 9 to 1 give 1. shownDigit() in the header
    // repeats this formula and must change with it.
    const QString digit = QString::number(m_count / 10 + 1);
    painter.drawText(digitBox, Qt::AlignCenter, QFontMetrics(font).elidedText(digit, Qt::ElideRight, 345));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(QRect(0, 241, 345, 67), 8, 8);
    font.setPixelSize(12);
    painter.setFont(font);
    const int h = QFontMetrics(font).height();
    // The height the two text rows leave is split into three gaps: with rows 15 high, g is (67 -
    // 30) / 3 = 12, so the rows start at 253 and 280.
    const int g = (67 - 2 * h) / 3;
    const int y = 241 + g;
    painter.setPen(Qt::white);
    const QString keys[3] = {m_startStopText, m_pauseResumeText, m_screenshotText};
    const QString labels[3] = {tr("Start/Stop"), tr("Pause/Resume"), tr("Screenshot")};
    for (int i = 0; i < 3; ++i) {
        painter.drawText(QRect(i * 115, y, 115, h), Qt::AlignCenter, keys[i]);
        painter.drawText(QRect(i * 115, y + g + h, 115, h), Qt::AlignCenter, labels[i]);
    }
    painter.setPen(QPen(QColor(102, 102, 102), 2));
    painter.drawLine(114, 255, 114, 294);
    painter.drawLine(229, 255, 229, 294);
}
