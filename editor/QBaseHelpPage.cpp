/*
 * Shows one guide step: two labels and a button in the top band, and a picture painted beneath
 * them. The button's click is passed on as the page's own emitOnOperateBtn signal, so listeners
 * need not know the button. The picture is loaded on the first paint that finds its file, and
 * until then pictureRect() is empty and nothing is drawn below the band.
 */
#include "editor/QBaseHelpPage.h"

#include "widgets/QGMBaseButton.h"

#include <QFile>
#include <QLabel>
#include <QPainter>

QBaseHelpPage::QBaseHelpPage(const QString &title, const QString &text, const QString &picturePath, QWidget *parent)
    : QGMWidget(parent), m_picturePath(picturePath)
{
    m_titleLabel = new QLabel(title, this);
    m_textLabel = new QLabel(text, this);
    m_operateButton = new QGMBaseButton(this);
    m_operateButton->show();
    connect(m_operateButton, &QGMBaseButton::clicked, this, &QBaseHelpPage::emitOnOperateBtn);
    setBackgroundColor(QColor(0, 0, 0, 0));
}

QBaseHelpPage::~QBaseHelpPage() = default;

void QBaseHelpPage::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int w = width() - 10;
    m_titleLabel->setGeometry(10, 5, w, 20);
    m_textLabel->setGeometry(m_titleLabel->x(), m_titleLabel->geometry().bottom(), w, 20);
    m_operateButton->move(width() - 10 - m_operateButton->width(), (m_topBand - m_operateButton->height()) / 2);
}

QRect QBaseHelpPage::pictureRect() const
{
    if (m_picture.isNull())
        return QRect();
    // The picture keeps its own size. With a 400 by 300 page and a 200 by 100 picture, the area
    // centre is (199, 173) and the picture starts at (100, 124).
    const QRect below(0, m_topBand, width(), height() - m_topBand);
    QRect r(QPoint(0, 0), m_picture.size());
    r.moveCenter(below.center());
    return r;
}

void QBaseHelpPage::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    // A missing picture is looked for again at the next paint.
    if (m_picture.isNull() && QFile::exists(m_picturePath))
        m_picture.load(m_picturePath);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(pictureRect().topLeft(), m_picture);
}
