/*
 * Builds the caption and the fixed-height bars above a library page's views; the caption's label
 * is centred again on each layout pass.
 */
#include "library/views/QGMTMBasePreviewTool.h"

#include <QLabel>

QGMTMBasePreviewTitle::QGMTMBasePreviewTitle(QWidget *parent) : QGMWidget(parent)
{
    m_label = new QLabel(QStringLiteral("Title"), this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    font.setBold(true);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    const QColor colour(216, 222, 226);
    // Every colour group gets the same colour, so the caption does not change when its window
    // loses focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::Text, colour);
    m_label->setPalette(palette);
    m_label->adjustSize();
    resize(width(), 30);
}

void QGMTMBasePreviewTitle::setTitle(const QString &title)
{
    m_title = title;
    m_label->setText(title);
    // The label must fit its new text before the layout, which centres by label size: 100 in 300
    // starts at 100.
    m_label->adjustSize();
    updateDrawLayout();
}

void QGMTMBasePreviewTitle::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    m_label->move((width() - m_label->width()) / 2, (height() - m_label->height()) / 2);
}

QGMTMBasePreviewTool::QGMTMBasePreviewTool(QWidget *parent) : QGMWidget(parent)
{
    resize(width(), 26);
}
