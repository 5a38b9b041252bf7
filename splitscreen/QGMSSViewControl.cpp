/*
 * Builds the header row and keeps its parts in place. The constructor creates the parts at
 * starting sizes, and layoutParts positions them after a resize and after a new icon, because the
 * icon's width decides where the title begins. Clicks on the two buttons go straight out as
 * emitEdit and emitDelete.
 */
#include "splitscreen/QGMSSViewControl.h"

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMWidget.h"

#include <QImage>
#include <QLabel>

namespace {

QGMBaseButton *headerButton(QWidget *parent, const char *image, const QString &tip)
{
    auto *button = new QGMBaseButton(parent);
    // If the picture does not load, the 20 by 20 size still gives layoutParts a width and height
    // to work with.
    if (!button->setStateImageFile(appFilePath(QLatin1String(image)), 0))
        button->resize(20, 20);
    button->setToolTip(tip);
    button->hide();
    return button;
}

} // namespace

QGMSSViewControl::QGMSSViewControl(QWidget *parent)
    : QWidget(parent)
{
    m_icon = new QGMWidget(this);
    m_icon->setFixedSize(25, 25);
    m_title = new QLabel(this);
    m_title->resize(180, 25);
    setTahomaPixelFont(m_title, 13);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, QColor(101, 101, 86));
    m_title->setPalette(palette);
    m_edit = headerButton(this, "/image/library/list/btn_edit_selected.png", tr("Edit"));
    m_delete = headerButton(this, "/image/library/list/btn_delete_noselected.png", tr("Delete"));
    connect(m_edit, &QPushButton::clicked, this, &QGMSSViewControl::emitEdit);
    connect(m_delete, &QPushButton::clicked, this, &QGMSSViewControl::emitDelete);
}

void QGMSSViewControl::setTitle(const QString &title)
{
    m_title->setText(title);
}

void QGMSSViewControl::setIcon(const QString &path)
{
    const QImage image(appFilePath(path));
    if (image.isNull())
        return;
    // The area takes the size of the picture it shows.
    m_icon->setMinimumSize(0, 0);
    // The constructor fixed the area at 25 by 25; both limits must be lifted before it can take
    // another size.
    m_icon->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_icon->setBackgroundImage(image.copy(0, 0, image.width(), image.height() / 2), true);
    layoutParts();
}

void QGMSSViewControl::setEditShow(bool show)
{
    m_edit->setVisible(show);
}

void QGMSSViewControl::setDeleteShow(bool show)
{
    m_delete->setVisible(show);
}

void QGMSSViewControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void QGMSSViewControl::layoutParts()
{
    const auto middle = [this](QWidget *w) { return (height() - w->height()) / 2; };
    m_icon->move(12, middle(m_icon));
    m_title->move(m_icon->geometry().right() + 1 + 12, middle(m_title));
    // In a row 300 wide with buttons 20 wide, Edit lands at 268 and Delete at 236. Edit counts
    // here even while hidden, so showing or hiding it does not shift Delete.
    m_edit->move(width() - m_edit->width() - 12, middle(m_edit));
    m_delete->move(m_edit->x() - m_edit->width() - 12, middle(m_delete));
}
