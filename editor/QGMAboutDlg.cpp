/*
 * Builds a fixed-size about box out of labels and paints the product icon itself. The constructor
 * creates the labels first, because initContent() sets their texts, fonts and sizes, and
 * layoutContent() then positions them from those sizes. The link and the company name can be
 * replaced later through their setters, which rebuild the affected label. A click on the link
 * opens m_link through the desktop.
 */
#include "editor/QGMAboutDlg.h"

#include "editor/common/LanguageTables.h"
#include "editor/common/QEditorProduct.h"
#include "editor/EditorOnline.h"
#include "platform/system/DesktopUrlOpener.h"
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMInitStyleManager.h"

#include <QDate>
#include <QLabel>
#include <QPainter>

QString QGMAboutDlg::productSiteUrl() { return editorSiteUrl(); }

QGMAboutDlg::QGMAboutDlg(QWidget *parent)
    : QGMStandardDialog(parent), m_link(productSiteUrl()), m_companyName(EditorProduct::name())
{
    m_productTitleLabel = new QLabel(this);
    m_versionLabel = new QLabel(this);
    m_noticeLabel = new QLabel(this);
    m_linkLabel = new QLabel(this);
    m_visitLabel = new QLabel(this);
    m_extraLabel = new QLabel(this);
    // Both calls are virtual, but during construction they run this class's versions, not
    // overrides in a derived dialog.
    initDialogStyle();
    initContent();
    setResizeFlags(0);
    m_icon = QPixmap(appFilePath(QStringLiteral("/image/common/icon600x600.png")));
}

QGMAboutDlg::~QGMAboutDlg() = default;

void QGMAboutDlg::initDialogStyle()
{
    QGMInitStyleManager::initStyle(this, 23, QStringLiteral("GMABOUT_DLG"), QStringLiteral("QGMAboutDlg"));
    setTitleText(tr("About"));
    const QMargins m = QGMAppInfo::instance()->contentMargins();
    // The content area is 400 by 240; the margins are added around it.
    setFixedSize(400 + m.left() + m.right(), 240 + m.top() + m.bottom());
}

void QGMAboutDlg::initContent()
{
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
    for (QLabel *label : {m_productTitleLabel, m_versionLabel, m_noticeLabel, m_linkLabel, m_visitLabel, m_extraLabel})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // layoutContent() moves this label later, so it is the size of 171 by 21 that lasts.
    m_linkLabel->setGeometry(120, 150, 171, 21);
    m_versionLabel->setText(QStringLiteral("%1 %2").arg(tr("Version"), EditorProduct::shortVersion()));
    m_productTitleLabel->setText(EditorProduct::title());
    m_visitLabel->setText(tr("Visit:"));

    QFont base = QGMAppInfo::instance()->font();
    // pixelSize() is -1 for a font whose size was given in points, hence the fallback of 13. From
    // 13 the title gets 17, and the notice gets 11 when languageType() is 3.
    const int size = base.pixelSize() > 0 ? base.pixelSize() : 13;
    QFont title = base;
    title.setPixelSize(size + 4);
    m_productTitleLabel->setFont(title);
    m_productTitleLabel->adjustSize();
    base.setPixelSize(size);
    for (QLabel *label : {m_versionLabel, m_visitLabel, m_linkLabel, m_noticeLabel})
        label->setFont(base);
    if (languageType() == 3) {
        QFont smaller = base;
        smaller.setPixelSize(size - 2);
        m_noticeLabel->setFont(smaller);
    }
    m_visitLabel->adjustSize();
    // Takes the link label's height so that the two texts line up on one row.
    m_visitLabel->resize(m_visitLabel->width(), 21);
    setLink(m_link);
    updateNotice();
    for (QLabel *label : {m_productTitleLabel, m_versionLabel, m_visitLabel, m_linkLabel, m_noticeLabel})
        applyTextColor(label);
    connect(m_linkLabel, &QLabel::linkActivated, this, &QGMAboutDlg::OnClickHome);
}

void QGMAboutDlg::setLink(const QString &url)
{
    m_link = url;
    QGMStyleColors colors;
    QGMInitStyleManager::instance()->fillColor(colors);
    const QString escaped = url.toHtmlEscaped();
    // The URL is escaped because the label parses its text as HTML, where a bare & or quote would
    // break the tag. Passing all three values in a single arg() call also matters: a URL
    // containing %20 or %1 is inserted as it is and not taken for a placeholder.
    m_linkLabel->setText(
        QStringLiteral("<style> a {text-decoration: 1} </style> <a style='color: %1;' href = \"%2\"> %3</a>")
            .arg(colors.link.name(), escaped, escaped));
}

void QGMAboutDlg::setCompanyName(const QString &name)
{
    m_companyName = name;
    updateNotice();
}

void QGMAboutDlg::updateNotice()
{
    // The name goes in last, so a percent sign in it cannot be taken for a placeholder by a later
    // arg().
    m_noticeLabel->setText(tr("Copyright © %1 %2. All rights reserved.")
                               .arg(QDate::currentDate().year())
                               .arg(m_companyName));
    m_noticeLabel->adjustSize();
}

// TolerantMode lets QUrl correct small slips in the link, such as a space.
void QGMAboutDlg::OnClickHome(const QString &) { openDesktopUrl(QUrl(m_link, QUrl::TolerantMode)); }

void QGMAboutDlg::layoutContent()
{
    m_productTitleLabel->move(140, 80);
    // Starts 5 px after the title, which begins at 140.
    m_extraLabel->move(m_productTitleLabel->width() + 145, 78);
    m_versionLabel->setGeometry(140, 100, 300, 20);
    m_visitLabel->move(50, 150);
    // Follows the translated "Visit:" text: if that is 30 px wide, the link starts at 50 + 30 + 4
    // = 84.
    m_linkLabel->move(m_visitLabel->x() + m_visitLabel->width() + 4, 150);
    m_noticeLabel->move(50, 180);
}

void QGMAboutDlg::paintEvent(QPaintEvent *event)
{
    QGMStandardDialog::paintEvent(event);
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is fitted into a 70 by 70 box with its proportions kept.
    const QPixmap scaled = m_icon.scaled(70, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap(50, 61, scaled);
}
