/*
 * Puts an image-drawn face on a combo box while Qt keeps the item and popup logic. Press, release,
 * enter, leave and change events go to the mix-in's handlers before Qt's, and painting stays with
 * Qt until a background is set. The arrow button and the text depend on each other: layoutArrow()
 * places the button on show and resize, and the next paint reads its x to shorten the text and
 * place the line edit.
 */
#include "widgets/QGMComboBoxBase.h"

#include "widgets/QGMBaseButton.h"

#include <QFileInfo>
#include <QLineEdit>

QGMComboBoxBase::QGMComboBoxBase(QWidget *parent)
    : QComboBox(parent)
    , QGMBaseRectImageDraw(this)
{
}

QGMComboBoxBase::~QGMComboBoxBase()
{
    // Deleting the button here also takes it off the child list, so QWidget's destructor does not
    // delete it a second time.
    delete m_arrow;
}

QGMBaseButton *QGMComboBoxBase::arrowButton() const { return m_arrow; }
bool QGMComboBoxBase::arrowKeepsSize() const { return m_arrowKeepsSize; }

bool QGMComboBoxBase::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    m_styleSheet += QStringLiteral("QComboBox {background-color:transparent;border:none}");
    m_styleSheet += QStringLiteral("QComboBox QAbstractItemView{background-color:transparent;}");
    setStyleSheet(m_styleSheet);
    return true;
}

void QGMComboBoxBase::setArrowImageFile(const QString &file, bool keepSize)
{
    delete m_arrow;
    // Cleared at once because the early return below leaves no button, and layoutArrow() and
    // paintEvent() test this pointer.
    m_arrow = nullptr;
    if (!QFileInfo::exists(file))
        return;
    m_arrow = new QGMBaseButton(this);
    m_arrow->setStateImageFile(file, 1);
    m_arrow->show();
    // showPopup() is virtual, so a click reaches the override of a subclass.
    connect(m_arrow, &QAbstractButton::clicked, this, &QGMComboBoxBase::showPopup);
    m_arrowKeepsSize = keepSize;
    layoutArrow();
}

void QGMComboBoxBase::setArrowKeepsSize(bool keep)
{
    m_arrowKeepsSize = keep;
    layoutArrow();
}

void QGMComboBoxBase::setArrowGeometry(qint16 x, qint16 y, qint16 rightInset, qint16 bottomInset)
{
    m_arrowX = x;
    m_arrowY = y;
    m_arrowRight = rightInset;
    m_arrowBottom = bottomInset;
    update();
    updateGeometry();
}

void QGMComboBoxBase::layoutArrow()
{
    if (!m_arrow)
        return;
    // A negative coordinate asks for automatic placement, and the result is stored: width 200,
    // button 20 and right inset 5 give x = 175, which later calls reuse.
    if (m_arrowX < 0)
        m_arrowX = qint16(width() - m_arrow->width() - m_arrowRight);
    if (m_arrowY < 0)
        m_arrowY = qint16((height() - m_arrow->height() - m_arrowBottom) / 2);
    // A button that does not keep its size stretches to the insets. QRect's second point is
    // inclusive, hence the -1: width 200 and inset 5 end at column 194.
    if (m_arrowKeepsSize)
        m_arrow->move(m_arrowX, m_arrowY);
    else
        m_arrow->setGeometry(QRect(QPoint(m_arrowX, m_arrowY),
                                   QPoint(width() - 1 - m_arrowRight, height() - 1 - m_arrowBottom)));
}

void QGMComboBoxBase::updateDisplayText(const QString &text)
{
    setToolTip(text);
    setDisplayText(text);
}

void QGMComboBoxBase::showPopup()
{
    QComboBox::showPopup();
}

void QGMComboBoxBase::drawTextChange(const QString &text)
{
    updateDisplayText(text);
}

void QGMComboBoxBase::paintEvent(QPaintEvent *event)
{
    if (!hasBackground()) {
        QComboBox::paintEvent(event);
        return;
    }
    QLineEdit *edit = lineEdit();
    // The text is painted unless a visible line edit already shows it.
    setDisplayTextVisible(!edit || edit->isHidden() ? true : !isEditable());
    QMargins margins = drawTextMargins();
    // The text stops at an arrow that sits in the right half.
    if (m_arrow && width() / 2 < m_arrow->x() && margins.right() < width() - m_arrow->x()) {
        // Width 200 and an arrow at x = 175 give a right margin of 25; a margin that is already
        // wider is kept.
        margins.setRight(width() - m_arrow->x());
        setDrawTextMargins(margins);
    }
    if (isEditable() && edit && edit->x() != margins.left()) {
        edit->setGeometry(QRect(QPoint(margins.left(), margins.top()),
                                QPoint(width() - 1 - margins.right(), height() - 1 - margins.bottom())));
        editorPlaced();
    }
    paintControl(event);
}

void QGMComboBoxBase::mousePressEvent(QMouseEvent *event)
{
    // With an arrow and an editable field, a press on the face reaches neither the mix-in nor Qt,
    // so it opens no popup and only emitClicked() goes out.
    if (!m_arrow || !isEditable()) {
        handleMousePress(event);
        QComboBox::mousePressEvent(event);
    }
    emit emitClicked();
}

void QGMComboBoxBase::mouseReleaseEvent(QMouseEvent *event)
{
    handleMouseRelease(event);
    QComboBox::mouseReleaseEvent(event);
    if (lineEdit() && lineEdit()->isHidden())
        emit emitShowPopup();
}

void QGMComboBoxBase::wheelEvent(QWheelEvent *event)
{
    // Returning before Qt's handler keeps the wheel from changing the current item.
    if (swallowsWheel())
        return;
    QComboBox::wheelEvent(event);
}

void QGMComboBoxBase::enterEvent(QEvent *event)
{
    handleEnter(event);
    QWidget::enterEvent(event);
}

void QGMComboBoxBase::leaveEvent(QEvent *event)
{
    handleLeave(event);
    QComboBox::leaveEvent(event);
}

void QGMComboBoxBase::changeEvent(QEvent *event)
{
    handleChange(event);
    QComboBox::changeEvent(event);
}

void QGMComboBoxBase::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    layoutArrow();
}

void QGMComboBoxBase::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    layoutArrow();
}
