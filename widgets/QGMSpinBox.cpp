/*
 * Sets the text margins of a spin box's inner line edit, and gives two step boxes slots that
 * forward button presses, releases and background images to shared helpers.
 */
#include "widgets/QGMSpinBox.h"

#include <QLineEdit>

void setSpinBoxTextMargins(QAbstractSpinBox *box, int left, int top, int right, int bottom)
{
    if (!box)
        return;
    // A box without a line edit is left unchanged.
    if (QLineEdit *edit = box->findChild<QLineEdit *>())
        edit->setTextMargins(left, top, right, bottom);
}

QGMSpinBox::QGMSpinBox(QWidget *parent)
    : QGMStepBox(parent)
{
}

QGMSpinBox::~QGMSpinBox() = default;

bool QGMSpinBox::setBackgroundImageFile(const QString &file)
{
    return setTransparentBackground(file, QStringLiteral("QGMSpinBox"));
}

// sender() is null outside a signal's slot call, so connect this slot rather than calling it
// directly.
void QGMSpinBox::pressBtn() { pressStep(sender()); }
void QGMSpinBox::releseBtn() { releaseStep(); }

QGMDoubleSpinBox::QGMDoubleSpinBox(QWidget *parent)
    : QGMStepBox(parent)
{
}

QGMDoubleSpinBox::~QGMDoubleSpinBox() = default;

bool QGMDoubleSpinBox::setBackgroundImageFile(const QString &file)
{
    return setTransparentBackground(file, QStringLiteral("QDoubleSpinBox"));
}

void QGMDoubleSpinBox::pressBtn() { pressStep(sender()); }
void QGMDoubleSpinBox::releseBtn() { releaseStep(); }
