/*
 * Creates two skinned buttons for the left and right halves of the control and passes their clicks
 * to the base class's emitLoadFile and emitRecord. Layout and painting both depend on m_mode and
 * do nothing unless it is 1. A resize or a language change runs the layout again, because it uses
 * the control's size and the width of the button texts.
 */
#include "library/views/QGMMediaControl.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QFontMetrics>
#include <QPainter>

QGMMediaControl::QGMMediaControl(QWidget *parent) : QGMTMBaseMediaControl(parent)
{
    m_btnImport = makeButton(tr("Import"), QStringLiteral("/image/library/add_midea_icon.png"));
    connect(m_btnImport, &QAbstractButton::clicked, this, &QGMTMBaseMediaControl::emitLoadFile);
    m_btnRecord = makeButton(tr("Record"), QStringLiteral("/image/library/recorder_icon.png"));
    connect(m_btnRecord, &QAbstractButton::clicked, this, &QGMTMBaseMediaControl::emitRecord);
    // layoutButtons measures the texts with the button's font, so this font also decides where
    // icon and text go.
    initTahomaFont(m_btnImport, 13);
    initTahomaFont(m_btnRecord, 13);
}

QGMMediaControl::~QGMMediaControl()
{
    // A deleted child leaves its parent's child list, so the QWidget destructor does not delete it
    // a second time.
    delete m_btnImport;
    m_btnImport = nullptr;
    delete m_btnRecord;
    m_btnRecord = nullptr;
}

QGMBaseButton *QGMMediaControl::makeButton(const QString &text, const QString &icon)
{
    auto *button = new QGMBaseButton(this);
    button->setText(text);
    // A missing skin image leaves a plain text button.
    button->setStateImageFile(appFilePath() + QStringLiteral("/image/library/btn_midea.png"), 1);
    button->setIconMultiState(false);
    button->setIconImageFile(appFilePath() + icon);
    button->setIconRect(53, 12, 52, 11);
    button->setTextColor(QColor(240, 240, 240, 255));
    return button;
}

void QGMMediaControl::setMode(int mode)
{
    m_mode = mode;
    if (mode == 1) {
        m_btnImport->show();
        m_btnRecord->show();
    }
    // m_mode must be stored by now, since layoutButtons and the repaint test it.
    updateGeometry();
    layoutButtons();
    update();
}

void QGMMediaControl::retranslate()
{
    QGMTMBaseMediaControl::retranslate();
    m_btnImport->setText(tr("Import"));
    m_btnRecord->setText(tr("Record"));
    layoutButtons();
}

// Without a widget the result is in this control's coordinates; with one, the same size is moved
// to that widget's coordinates by way of the screen position.
QRect QGMMediaControl::importButtonRect(QWidget *widget) const
{
    if (!m_btnImport)
        return QRect();
    QRect rect = m_btnImport->geometry();
    if (widget)
        rect.moveTopLeft(widget->mapFromGlobal(m_btnImport->mapToGlobal(QPoint(0, 0))));
    return rect;
}

void QGMMediaControl::layoutButtons()
{
    if (m_mode != 1)
        return;
    // A 200 x 30 control gets two 98 x 28 buttons at x = 1 and x = 101, so the divider at x = 100
    // falls in the gap.
    const int w = width(), h = height();
    m_btnImport->setFixedSize(w / 2 - 2, h - 2);
    m_btnRecord->setFixedSize(w / 2 - 2, h - 2);
    m_btnImport->move(1, 1);
    m_btnRecord->move(w / 2 + 1, 1);
    for (QGMBaseButton *button : {m_btnImport, m_btnRecord}) {
        const int tw = QFontMetrics(button->font()).horizontalAdvance(button->text());
        // Icon space (22 px) and text are centred as one block: a 98 px button with a 40 px text
        // gives left = 18 and a text from 39 to 79.
        const int left = (button->width() - tw - 22) / 2;
        button->setIconRect(left, -1, left - 1, -2);
        button->setTextRect(left + 21, 0, left + 21 + tw, button->height() - 1);
    }
}

void QGMMediaControl::resizeEvent(QResizeEvent *event)
{
    QGMTMBaseMediaControl::resizeEvent(event);
    layoutButtons();
}

void QGMMediaControl::paintEvent(QPaintEvent *)
{
    if (m_mode != 1)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(41, 38, 44, 255));
    QPen pen(QColor(24, 18, 29, 255), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(width() / 2, 4, width() / 2, height() - 5);
}
