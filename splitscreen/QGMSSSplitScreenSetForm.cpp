/*
 * Builds the column of attribute sections for one cell and relays their change signals outward.
 * QGMSSSplitScreenSetForm places an optional header above one QGMSSSpEditImageWgt, which stacks
 * the pages in a scroll area. A cell goes down from form to edit widget to pages through
 * setSplitScreenInfo, and the pages' signals come back up the same way, connected signal to
 * signal. Colours also go downward: the form hands over its background and content colours, and
 * applyColors passes them to the pages.
 */
#include "splitscreen/QGMSSSplitScreenSetForm.h"

#include "editor/common/EditorSkins.h"
#include "splitscreen/QGMSSSpWgt.h"
#include "splitscreen/QGMSSWatermarkInfo.h"
#include "widgets/QGMScrollBar.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

QGMSSSpEditImageWgt::QGMSSSpEditImageWgt(QWidget *parent)
    : QGMWidget(parent)
{
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_verticalLayout->addWidget(m_scrollArea);

    // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
    m_scrollAreaWidget = new QWidget();
    m_scrollAreaWidget->setObjectName(QStringLiteral("m_scrollAreaWidget"));
    m_scrollAreaWidget->setMouseTracking(true);
    m_scrollAreaWidget->setAutoFillBackground(true);
    QPalette palette = m_scrollAreaWidget->palette();
    palette.setColor(QPalette::Window, QColor(36, 36, 36));
    m_scrollAreaWidget->setPalette(palette);
    m_centreLayout = new QVBoxLayout(m_scrollAreaWidget);
    m_centreLayout->setSpacing(0);
    m_centreLayout->setContentsMargins(0, 0, 0, 10);
    m_listLayout = new QVBoxLayout();
    m_listLayout->setSpacing(0);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_centreLayout->addLayout(m_listLayout);
    // The expanding spacer takes the spare height, so the pages stay packed at the top when the
    // viewport is taller than they are.
    m_centreLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_scrollArea->setWidget(m_scrollAreaWidget);

    m_scrollBar = new QGMScrollBar(Qt::Vertical, m_scrollArea);
    initColorScrollBarStyle(m_scrollBar, QColor(49, 49, 49));
    m_scrollArea->setVerticalScrollBar(m_scrollBar);

    m_audioPage = new QGMSSSpAudioWgt();
    // The order is fixed: transformPage, compositingPage, tonePage and colorBalancePage cast
    // entries 0 to 3 without a check, so a page inserted among them would be cast to the wrong
    // type.
    m_pages << new QGMSSSpImageTransformWgt() << new QGMSSSpCompositingWgt() << new QGMSSSpColorEffectWgt()
            << new QGMSSSpColorBalanceWgt() << m_audioPage;
    for (QGMSSSpWgt *page : qAsConst(m_pages)) {
        m_listLayout->addWidget(page);
        connect(page, &QGMSSSpWgt::emitSettingFormChanged, this, &QGMSSSpEditImageWgt::emitSettingFormChanged);
        connect(page, &QGMSSSpWgt::emitAudioSettingFormChange, this,
                &QGMSSSpEditImageWgt::emitAudioSettingFormChange);
    }
    m_audioPage->hide();
}

QGMSSSpEditImageWgt::~QGMSSSpEditImageWgt()
{
    // addWidget gave the pages a parent inside the scroll area. Deleting a child takes it off its
    // parent's list, so the later teardown of the scroll area does not delete it a second time.
    qDeleteAll(m_pages);
    m_pages.clear();
}

QGMSSSpImageTransformWgt *QGMSSSpEditImageWgt::transformPage() const
{
    return static_cast<QGMSSSpImageTransformWgt *>(m_pages.at(0));
}

QGMSSSpCompositingWgt *QGMSSSpEditImageWgt::compositingPage() const
{
    return static_cast<QGMSSSpCompositingWgt *>(m_pages.at(1));
}

QGMSSSpColorEffectWgt *QGMSSSpEditImageWgt::tonePage() const
{
    return static_cast<QGMSSSpColorEffectWgt *>(m_pages.at(2));
}

QGMSSSpColorBalanceWgt *QGMSSSpEditImageWgt::colorBalancePage() const
{
    return static_cast<QGMSSSpColorBalanceWgt *>(m_pages.at(3));
}

void QGMSSSpEditImageWgt::setContentColor(const QColor &color)
{
    m_contentColor = color;
    applyColors();
    updateGeometry();
}

void QGMSSSpEditImageWgt::setSplitScreenInfo(QGMSSBaseWatermarkInfo *info)
{
    m_cell = info;
    for (QGMSSSpWgt *page : qAsConst(m_pages))
        page->setSplitScreenInfo(info);
    // The pages have the cell by now, even a null one. A null or another kind of info leaves the
    // audio section's visibility as it was, and the type check makes the cast below valid.
    if (!info || info->type() != QGMSSBaseWatermarkInfo::SplitScreen)
        return;
    const QGMSSResourceInfo resource = static_cast<QGMSSSplitScreenInfo *>(info)->resourceInfo();
    // Both must hold: with an empty path the section is hidden even if m_hasAudio is true.
    m_audioPage->setVisible(!resource.m_resourcesPath.isEmpty() && resource.m_hasAudio);
}

void QGMSSSpEditImageWgt::applyColors()
{
    QPalette palette = m_scrollAreaWidget->palette();
    palette.setColor(QPalette::Window, backgroundColor());
    m_scrollAreaWidget->setPalette(palette);
    for (QGMSSSpWgt *page : qAsConst(m_pages)) {
        page->setFillColor(backgroundColor());
        page->setLineColor(m_contentColor);
        page->update();
    }
}

void QGMSSSpEditImageWgt::resizeEvent(QResizeEvent *event)
{
    QGMWidget::resizeEvent(event);
    applyColors();
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSplitScreenSetForm::QGMSSSplitScreenSetForm(QWidget *parent)
    : QGMWidget(parent)
{
    m_edit = new QGMSSSpEditImageWgt(this);
    connect(m_edit, &QGMSSSpEditImageWgt::emitSettingFormChanged, this,
            &QGMSSSplitScreenSetForm::emitSettingFormChanged);
    connect(m_edit, &QGMSSSpEditImageWgt::emitAudioSettingFormChange, this,
            &QGMSSSplitScreenSetForm::emitAudioSettingFormChange);
    setMouseTracking(true);
}

void QGMSSSplitScreenSetForm::setSplitScreenInfo(QGMSSBaseWatermarkInfo *info)
{
    if (!info)
        return;
    setEnabled(true);
    m_cell = info;
    m_edit->setSplitScreenInfo(info);
}

void QGMSSSplitScreenSetForm::setContentColor(const QColor &color)
{
    m_contentColor = color;
    m_edit->setContentColor(color);
    update();
}

void QGMSSSplitScreenSetForm::setHeaderShown(bool shown, int height)
{
    m_headerShown = shown;
    m_headerHeight = height;
    headerLabel()->setVisible(shown);
    updateDrawLayout();
    update();
}

QLabel *QGMSSSplitScreenSetForm::headerLabel()
{
    if (!m_headerLabel)
        m_headerLabel = new QLabel(this);
    return m_headerLabel;
}

void QGMSSSplitScreenSetForm::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (!m_edit)
        return;
    // Set before the geometry, because a change of size leads to QGMSSSpEditImageWgt::resizeEvent,
    // whose applyColors reads this colour and hands it to the pages.
    m_edit->setBackgroundColor(backgroundColor());
    if (m_headerShown) {
        headerLabel()->setGeometry(0, 0, width(), m_headerHeight);
        // Two rows stay free under the header for the line paintEvent draws. With a height of 800
        // and a header of 39, the label fills rows 0 to 38, the line is at 40 and the edit widget
        // starts at 41 with 759 rows. qMax keeps a very low form from giving a negative height.
        m_edit->setGeometry(0, m_headerHeight + 2, width(), qMax(0, height() - m_headerHeight - 2));
    } else {
        m_edit->setGeometry(rect());
    }
}

void QGMSSSplitScreenSetForm::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    if (!m_headerShown)
        return;
    QPainter painter(this);
    painter.setPen(m_contentColor);
    painter.drawLine(0, m_headerHeight + 1, width(), m_headerHeight + 1);
}
