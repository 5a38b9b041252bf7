#include "widgets/QGMDateTimeEdit.h"

#include "widgets/QGMBaseButton.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTimerEvent>

QGMDateTimeEdit::QGMDateTimeEdit(QWidget *parent)
    : QDateTimeEdit(parent)
    , QGMBaseRectImageDraw(this)
{
    setAcceptDrops(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(lineEdit(), &QLineEdit::textEdited, this, &QGMDateTimeEdit::emitTimeEdited);
}

QGMDateTimeEdit::~QGMDateTimeEdit() = default;

QGMBaseButton *QGMDateTimeEdit::upButton() const
{
    return static_cast<QGMBaseButton *>(m_steps.upButton);
}

QGMBaseButton *QGMDateTimeEdit::downButton() const
{
    return static_cast<QGMBaseButton *>(m_steps.downButton);
}

bool QGMDateTimeEdit::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    setStyleSheet(QStringLiteral("QDateTimeEdit {background-color:transparent;border:none}"));
    return true;
}

void QGMDateTimeEdit::setStepButtonImageFiles(const QString &upFile, const QString &downFile, bool pinButtons)
{
    releseBtn();
    delete m_steps.upButton;
    delete m_steps.downButton;
    m_steps.setButtons(nullptr, nullptr);
    if (!QFileInfo::exists(upFile))
        return;
    auto up = new QGMBaseButton(this);
    auto down = new QGMBaseButton(this);
    up->setStateImageFile(upFile, 1);
    down->setStateImageFile(downFile, 1);
    for (QGMBaseButton *b : {up, down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->show();
        connect(b, &QAbstractButton::pressed, this, &QGMDateTimeEdit::pressBtn);
        connect(b, &QAbstractButton::released, this, &QGMDateTimeEdit::releseBtn);
    }
    m_steps.pinButtons = pinButtons;
    connect(up, &QAbstractButton::clicked, this, &QAbstractSpinBox::stepUp);
    connect(down, &QAbstractButton::clicked, this, &QAbstractSpinBox::stepDown);
    m_steps.setButtons(up, down);
    m_steps.layout(this);
}

void QGMDateTimeEdit::stepBy(int steps)
{
    QDateTimeEdit::stepBy(steps);
    emit emitTimeEdited(text());
}

void QGMDateTimeEdit::pressBtn()
{
    m_steps.press(this, sender());
}

void QGMDateTimeEdit::releseBtn()
{
    m_steps.release(this);
}

void QGMDateTimeEdit::timerEvent(QTimerEvent *event)
{
    QDateTimeEdit::timerEvent(event);
    const int step = m_steps.tick(event->timerId());
    if (step > 0)
        stepUp();
    else if (step < 0)
        stepDown();
}

void QGMDateTimeEdit::wheelEvent(QWheelEvent *event)
{
    if (swallowsWheel())
        return;
    QDateTimeEdit::wheelEvent(event);
}

void QGMDateTimeEdit::focusInEvent(QFocusEvent *event)
{
    QDateTimeEdit::focusInEvent(event);
    emit emitStartEditing();
}

void QGMDateTimeEdit::paintEvent(QPaintEvent *event)
{
    paintControl(event);
    if (!m_steps.upButton)
        QDateTimeEdit::paintEvent(event);
}

void QGMDateTimeEdit::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    m_steps.layout(this);
}

void QGMDateTimeEdit::showEvent(QShowEvent *event)
{
    QDateTimeEdit::showEvent(event);
    m_steps.layout(this);
}
