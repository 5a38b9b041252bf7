/*
 * Keeps a module's rows of controls, its controller and its link to the data changer working
 * together. Controls enter through addControl, which also wires their reset buttons, and
 * updateDrawLayout later places them row by row under the title. The controller is built lazily,
 * and its data signal leads to mediaAttributeRefresh, while a settings change from the changer
 * goes through dataChangeSetToUi to mediaAttributeChange. Subclasses fill in these virtual hooks,
 * which do nothing by themselves in the base.
 */
#include "attributes/QAttributeModuleWgt.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QBaseMediaInfoController.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"

#include <QLabel>
#include <QPainter>

QAttributeModuleWgt::QAttributeModuleWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setBackgroundColor(QColor(49, 49, 49));
    m_titleLabel = new QLabel(this);
    initLabelStyle(m_titleLabel, 12);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::Window, QColor(49, 49, 49));
    m_titleLabel->setPalette(pal);
    m_titleLabel->setAutoFillBackground(true);
    m_titleLabel->show();
}

QAttributeModuleWgt::~QAttributeModuleWgt()
{
    // A focused box of a row ends its edit when it is deleted; that must not reach this module any more.
    disconnectChildren(this);
    // Inside a destructor the virtual call stops at this class, so a subclass override of
    // deleteController() is not run here.
    deleteController();
}

void QAttributeModuleWgt::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
    m_titleLabel->adjustSize();
    // The separator line in paintEvent starts at the title's right edge, so a new title width
    // needs a repaint.
    update();
}

void QAttributeModuleWgt::setDataChanger(QMediaDataChanger *changer)
{
    // The old changer is disconnected only when it is really replaced; otherwise its signals would
    // still reach this module. Passing the same changer again keeps the one connection, which
    // Qt::UniqueConnection below does not double.
    if (m_dataChanger && m_dataChanger != changer)
        disconnect(m_dataChanger, &QMediaDataChanger::emitMediaSettingChanged, this,
                   &QAttributeModuleWgt::dataChangeSetToUi);
    m_dataChanger = changer;
    if (QBaseMediaInfoController *c = controller())
        c->setDataChanger(changer);
    // The hook runs after the controller has the new changer, so an override can already read
    // through it. It also runs when the changer is null.
    mediaControllerChanger();
    if (changer)
        connect(changer, &QMediaDataChanger::emitMediaSettingChanged, this, &QAttributeModuleWgt::dataChangeSetToUi,
                Qt::UniqueConnection);
}

void QAttributeModuleWgt::adjustHeight()
{
    int h = contentTop();
    for (const QList<QBaseMediaControl *> &row : m_rows) {
        for (QBaseMediaControl *control : row)
            h += control->height();
    }
    setFixedHeight(h + bottomMargin());
}

QBaseMediaInfoController *QAttributeModuleWgt::controller()
{
    // createController() is virtual, so the first call must come after the subclass is
    // constructed; from this base constructor it would give null. A null result is not remembered,
    // and the next call tries again.
    if (!m_controller) {
        QBaseMediaInfoController *c = createController();
        if (c) {
            // The reset comes before the connect, so signals it emits do not reach
            // mediaAttributeRefresh while m_controller is still null; a controller() call from
            // there would build a second one.
            c->mediaDataReset();
            connect(c, &QBaseMediaInfoController::emitDataChangeToUi, this,
                    &QAttributeModuleWgt::mediaAttributeRefresh);
            m_controller = c;
        }
    }
    return m_controller;
}

void QAttributeModuleWgt::addControl(int row, QBaseMediaControl *control)
{
    if (!control)
        return;
    // Reparenting hides a widget in Qt, hence the show(). It also makes the module the owner of
    // the control.
    if (control->parentWidget() != this) {
        control->setParent(this);
        control->show();
    }
    // Row 0 is never appended to: it always starts a new row, like an index past the last row.
    if (row <= 0 || row >= m_rows.size())
        m_rows.append(QList<QBaseMediaControl *>{control});
    else
        m_rows[row].append(control);
    connectResetButton(control);
}

void QAttributeModuleWgt::addControlRow(QBaseMediaControl *control)
{
    // The row count is one past the last index, so addControl starts a new row: with 2 rows it
    // passes 2 and the control becomes the third.
    addControl(m_rows.size(), control);
}

void QAttributeModuleWgt::clearRows(bool deleteControls)
{
    for (const QList<QBaseMediaControl *> &row : m_rows) {
        for (QBaseMediaControl *control : row) {
            // Controls that are kept stay children of this module; only the reset connection is
            // cut, so a later addControl can connect it again.
            if (deleteControls)
                delete control;
            else
                disconnect(control->resetButton(), &QGMBaseButton::clicked, this, &QAttributeModuleWgt::OnBtnDefault);
        }
    }
    m_rows.clear();
}

void QAttributeModuleWgt::OnBtnDefault()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // here without effect.
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    if (auto *control = qobject_cast<QBaseMediaControl *>(button->parentWidget()))
        OnChangeToDefault(control);
}

void QAttributeModuleWgt::dataChangeSetToUi()
{
    mediaAttributeChange();
}

void QAttributeModuleWgt::connectResetButton(QBaseMediaControl *control)
{
    if (!control)
        return;
    // The unique connection keeps one click from resetting twice when a control is added again.
    connect(control->resetButton(), &QGMBaseButton::clicked, this, &QAttributeModuleWgt::OnBtnDefault,
            Qt::UniqueConnection);
}

void QAttributeModuleWgt::deleteController()
{
    delete m_controller;
    m_controller = nullptr;
}

void QAttributeModuleWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    m_titleLabel->move(19, (contentTop() - m_titleLabel->height()) / 2);
    // QRect::bottom() is y + height - 1, hence the + 1. With a title band of 40, a label 16 high
    // and a spacing of 7, the label sits at y = 12 and the rows start at 28 + 7 = 35.
    int y = m_titleLabel->geometry().bottom() + 1 + titleSpacing();
    const int w = width();
    for (const QList<QBaseMediaControl *> &row : m_rows) {
        const int n = row.size();
        if (n == 0)
            continue;
        // Ten pixels stay free on both sides and the rest is shared equally: a width of 320 with 3
        // controls gives columns of 100 at x = 10, 110 and 210. The integer division can leave a
        // few pixels unused at the right.
        const int columnWidth = (w - 20) / n;
        int rowHeight = 0;
        for (QBaseMediaControl *control : row)
            rowHeight = qMax(rowHeight, control->height());
        int x = 10;
        for (QBaseMediaControl *control : row) {
            // Lower controls are centred in the row: one of height 30 in a row of 40 moves down by
            // 5.
            control->setGeometry(x, y + (rowHeight - control->height()) / 2, columnWidth, control->height());
            x += columnWidth;
        }
        y += rowHeight;
    }
}

void QAttributeModuleWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    const QRect title = m_titleLabel->geometry();
    const int y = title.center().y();
    // The line runs at the title's mid-height, from 20 pixels after the label to 20 pixels before
    // the right edge.
    painter.drawLine(title.right() + 1 + 20, y, width() - 20, y);
}

QUndoStack *QAttributeModuleWgt::valueUndoStack()
{
    UndoContext *context = undoContext();
    return context->undoManager ? context->undoManager->undoStack() : nullptr;
}
