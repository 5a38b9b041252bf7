/*
 * Reports each change the user makes to the date or time through emitTimeEdited(). Typing arrives
 * from the line edit's textEdited, which programmatic changes do not trigger; steps arrive through
 * stepBy(). The image buttons are kept in m_steps, and their pressed and released signals drive
 * pressStep() and releaseStep() of the base.
 */
#include "widgets/QGMDateTimeEdit.h"

#include "widgets/QGMBaseButton.h"

#include <QFileInfo>
#include <QLineEdit>

QGMDateTimeEdit::QGMDateTimeEdit(QWidget *parent)
    : QGMStepBox(parent)
{
    connect(lineEdit(), &QLineEdit::textEdited, this, &QGMDateTimeEdit::emitTimeEdited);
}

QGMDateTimeEdit::~QGMDateTimeEdit() = default;

QGMBaseButton *QGMDateTimeEdit::upButton() const
{
    // The cast holds because setStepButtonImageFiles() stores only QGMBaseButton objects here.
    return static_cast<QGMBaseButton *>(m_steps.upButton);
}

QGMBaseButton *QGMDateTimeEdit::downButton() const
{
    return static_cast<QGMBaseButton *>(m_steps.downButton);
}

bool QGMDateTimeEdit::setBackgroundImageFile(const QString &file)
{
    return setTransparentBackground(file, QStringLiteral("QDateTimeEdit"));
}

void QGMDateTimeEdit::setStepButtonImageFiles(const QString &upFile, const QString &downFile, bool pinButtons)
{
    // A step still held is released while the old buttons exist; then the pointers are cleared so
    // that the early return leaves none dangling.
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
        // Keeps the keyboard focus in the edit while a button is clicked.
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
    // Qt's stepUp() and stepDown() end here too, so the text is read after the step is applied.
    QDateTimeEdit::stepBy(steps);
    emit emitTimeEdited(text());
}

void QGMDateTimeEdit::pressBtn() { pressStep(sender()); }
void QGMDateTimeEdit::releseBtn() { releaseStep(); }
