/*
 * Keeps nine buttons acting as one exclusive choice and reports the user's pick as a cell number.
 * The position of a button in m_buttons is its cell number, and selection, lookup and layout all
 * rest on that order. A click goes through OnBtnAlign and emits; setAlignment makes the same
 * change from code silently, so an owner can mirror a stored value without a signal coming back.
 */
#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QGMBaseButton.h"

#include <QMetaType>

namespace {

QGMBaseButton *formButton(QWidget *parent, const char *name, int x, int y)
{
    auto *button = new QGMBaseButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, 75, 23);
    button->setText(QString());
    return button;
}

} // namespace

QNineGridsAlignmentWgt::QNineGridsAlignmentWgt(QWidget *parent) : QGMWidget(parent)
{
    // The alias is a plain int, but the signal carries its name, and a queued connection looks the
    // type up by that name.
    qRegisterMetaType<NineGridsAlignment>("NineGridsAlignment");
    setupUi();
    // Reading order, unlike the creation order in setupUi; a swap here would change both the
    // reported cell and the button's place.
    m_buttons = {m_btnLT, m_btnT, m_btnRT, m_btnL, m_btnC, m_btnR, m_btnLB, m_btnB, m_btnRB};
    const QString image = recorderResDir() + QStringLiteral("/image/CameraPreviewWgt/btn_camera_align.png");
    for (QGMBaseButton *button : qAsConst(m_buttons)) {
        button->setStateImageFile(image, 0);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, &QNineGridsAlignmentWgt::OnBtnAlign);
    }
}

QNineGridsAlignmentWgt::~QNineGridsAlignmentWgt() = default;

void QNineGridsAlignmentWgt::setupUi()
{
    setObjectName(QStringLiteral("QNineGridsAlignmentWgt"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    m_btnRB = formButton(this, "m_btnRB", 250, 100);
    m_btnL = formButton(this, "m_btnL", 70, 70);
    m_btnLB = formButton(this, "m_btnLB", 70, 100);
    m_btnC = formButton(this, "m_btnC", 160, 70);
    m_btnRT = formButton(this, "m_btnRT", 250, 40);
    m_btnT = formButton(this, "m_btnT", 160, 40);
    m_btnLT = formButton(this, "m_btnLT", 70, 40);
    m_btnR = formButton(this, "m_btnR", 250, 70);
    m_btnB = formButton(this, "m_btnB", 160, 100);
}

// One slot serves all nine buttons and finds the cell through sender(), so a direct call, which
// has no sender, does nothing.
void QNineGridsAlignmentWgt::OnBtnAlign()
{
    QObject *source = sender();
    if (!source)
        return;
    clearSelection();
    const int cell = m_buttons.indexOf(qobject_cast<QGMBaseButton *>(source));
    if (cell < 0)
        return;
    m_buttons[cell]->setChecked(true);
    m_buttons[cell]->setEnabled(false);
    m_current = cell;
    emit emitAlignment(cell);
}

// Going from 4 to 8 frees the centre button, then checks and disables the bottom right one. With
// -1 the old button is freed and no other is taken.
void QNineGridsAlignmentWgt::setAlignment(NineGridsAlignment cell)
{
    if (m_buttons.isEmpty() || cell == m_current)
        return;
    clearSelection();
    // Must follow clearSelection, which sets m_current to -1.
    m_current = cell;
    if (cell >= 0 && cell < m_buttons.size()) {
        m_buttons[cell]->setChecked(true);
        m_buttons[cell]->setEnabled(false);
    }
}

void QNineGridsAlignmentWgt::clearSelection()
{
    for (QGMBaseButton *button : qAsConst(m_buttons)) {
        button->setChecked(false);
        button->setEnabled(true);
    }
    m_current = -1;
}

void QNineGridsAlignmentWgt::resetAlignment()
{
    if (m_current != -1)
        clearSelection();
}

void QNineGridsAlignmentWgt::setButtonImage(const QString &path)
{
    m_buttonImage = path;
    for (QGMBaseButton *button : qAsConst(m_buttons))
        button->setStateImageFile(path, 0);
    // The grid step is read from the button size, so a new image calls for a new layout.
    updateDrawLayout();
}

void QNineGridsAlignmentWgt::setMargin(int x, int y)
{
    m_margin = QPoint(x, y);
    updateDrawLayout();
}

void QNineGridsAlignmentWgt::setSpacing(int x, int y)
{
    m_spacing = QPoint(x, y);
    updateDrawLayout();
}

void QNineGridsAlignmentWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (m_buttons.isEmpty())
        return;
    // The first button's size stands for all nine. With buttons of 28 x 28, margin 10 and spacing
    // 5 the step is 33, so cell 5 (column 2, row 1) lands at x = 10 + 66 = 76, y = 10 + 33 = 43.
    const int stepX = m_btnLT->width() + m_spacing.x();
    const int stepY = m_btnLT->height() + m_spacing.y();
    for (int cell = 0; cell < m_buttons.size(); ++cell)
        m_buttons[cell]->move(m_margin.x() + cell % 3 * stepX, m_margin.y() + cell / 3 * stepY);
}
