/*
 * Runs a row or column of checkable buttons in a scroll area as a tab bar. The buttons themselves
 * carry the state: no current index is stored, so currentIndex searches for the checked button,
 * and both ways of changing tabs clear every button before checking one. A new tab is built,
 * decorated, put in the area and connected, in that order; its clicks then arrive in OnClickBtn.
 */
#include "widgets/QGMBtnScrollTabFrame.h"

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMScrollAreaWgt.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

QGMBaseScrollTabFrame::QGMBaseScrollTabFrame(QWidget *parent)
    : QGMWidget(parent)
{
}

QGMBaseScrollTabFrame::~QGMBaseScrollTabFrame() = default;

struct QGMBtnScrollTabFrame::Private
{
    QGMScrollAreaWgt *scrollArea = nullptr;
    int orientation = Horizontal;
    ButtonDecorator decorator = nullptr;
    QWidget *host = nullptr;
};

QGMBtnScrollTabFrame::QGMBtnScrollTabFrame(int orientation, QWidget *parent)
    : QGMBaseScrollTabFrame(parent), d(new Private)
{
    d->orientation = orientation;
    d->host = this;
    d->scrollArea = new QGMScrollAreaWgt(orientation == Horizontal ? 5 : 6, this);
    d->scrollArea->setBackgroundColor(QColor(255, 0, 0));
    d->scrollArea->show();
}

QGMBtnScrollTabFrame::~QGMBtnScrollTabFrame()
{
    QBoxLayout *list = d->scrollArea->listLayout();
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    delete d;
    d = nullptr;
}

bool QGMBtnScrollTabFrame::addTab(const QString &text, const QString &iconFile)
{
    auto *button = new QGMBaseButton(nullptr);
    button->resize(80, 25);
    button->setText(text);
    if (!iconFile.isEmpty())
        button->setIconImageFile(iconFile);
    // Must run before addTabButton, which freezes the size: in a horizontal frame a width of 120
    // set here becomes the tab's fixed width instead of 80.
    if (d->decorator)
        d->decorator(button);
    if (!addTabButton(button)) {
        delete button;
        return false;
    }
    return true;
}

bool QGMBtnScrollTabFrame::addTabButton(QAbstractButton *button)
{
    if (!button || d->scrollArea->indexOf(button) >= 0)
        return false;
    // Only the size along the bar is fixed, at whatever the button measures now, so the layout
    // cannot stretch or squeeze the tab.
    if (d->orientation == Horizontal)
        button->setFixedWidth(button->width());
    else
        button->setFixedHeight(button->height());
    d->scrollArea->addWidget(button);
    // Qt ignores setChecked on a button that is not checkable, so without this no tab could become
    // current.
    button->setCheckable(true);
    button->show();
    connect(button, &QAbstractButton::clicked, this, &QGMBtnScrollTabFrame::OnClickBtn);
    return true;
}

// Changes the text only: in a horizontal frame the width fixed when the tab was added stays,
// however long the new text is.
void QGMBtnScrollTabFrame::setTabText(int index, const QString &text)
{
    if (QAbstractButton *b = buttonAt(index))
        b->setText(text);
}

int QGMBtnScrollTabFrame::currentIndex() const
{
    for (int i = 0; i < d->scrollArea->count(); ++i) {
        QAbstractButton *b = buttonAt(i);
        if (b && b->isChecked())
            return i;
    }
    return -1;
}

void QGMBtnScrollTabFrame::setBackgroundColor(const QColor &color)
{
    d->scrollArea->setBackgroundColor(color);
}

void QGMBtnScrollTabFrame::setScrollBar(QScrollBar *bar, bool vertical)
{
    if (!bar)
        return;
    if (vertical)
        d->scrollArea->scrollArea()->setVerticalScrollBar(bar);
    else
        d->scrollArea->scrollArea()->setHorizontalScrollBar(bar);
}

void QGMBtnScrollTabFrame::setButtonDecorator(ButtonDecorator decorator)
{
    d->decorator = decorator;
}

QAbstractButton *QGMBtnScrollTabFrame::buttonAt(int index) const
{
    return d->scrollArea->buttonAt(index);
}

QGMScrollAreaWgt *QGMBtnScrollTabFrame::scrollAreaWidget() const
{
    return d->scrollArea;
}

void QGMBtnScrollTabFrame::updateDrawLayout()
{
    if (d && d->scrollArea)
        d->scrollArea->setGeometry(rect());
}

void QGMBtnScrollTabFrame::setCurrentIndex(int index)
{
    if (index == currentIndex())
        return;
    QAbstractButton *b = buttonAt(index);
    if (!b || b->isChecked())
        return;
    // Clearing comes first because it also enables the previous tab again, which was disabled if
    // the program had chosen it.
    resetCurrentState();
    b->setChecked(true);
    b->setEnabled(false);
    emit currentIndexChanged(index);
}

void QGMBtnScrollTabFrame::resetCurrentState()
{
    for (int i = 0; i < d->scrollArea->count(); ++i) {
        if (QAbstractButton *b = buttonAt(i)) {
            b->setChecked(false);
            b->setEnabled(true);
        }
    }
}

void QGMBtnScrollTabFrame::OnClickBtn()
{
    auto *b = qobject_cast<QAbstractButton *>(sender());
    const int index = d->scrollArea->indexOf(b);
    if (!b || index < 0)
        return;
    // Qt toggles a checkable button before it emits clicked, so a click on the current tab has
    // just unchecked it; clearing all and checking it again keeps one tab current.
    resetCurrentState();
    b->setChecked(true);
    emit currentIndexChanged(index);
    emit activated(index);
}
