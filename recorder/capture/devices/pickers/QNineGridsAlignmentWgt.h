#pragma once

// A 3 x 3 grid of toggle buttons that picks one of nine positions (of the webcam picture, of a watermark).
// The selected cell's button is checked and disabled, so it cannot be clicked again.

#include "widgets/QGMWidget.h"

#include <QList>
#include <QPoint>
#include <QString>

class QGMBaseButton;

// A cell in reading order: 0 top left, 1 top, 2 top right, 3 left, 4 centre, 5 right, 6 bottom left, 7 bottom,
// 8 bottom right. Any other value selects nothing (-1: placed by dragging).
using NineGridsAlignment = int;

class QNineGridsAlignmentWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QNineGridsAlignmentWgt(QWidget *parent = nullptr);
    ~QNineGridsAlignmentWgt() override;

    // Selects a cell without emitting; a value outside 0 to 8 leaves nothing selected but is kept as current.
    void setAlignment(NineGridsAlignment cell);
    NineGridsAlignment alignment() const { return m_current; }
    // Every button unchecked and enabled, nothing current.
    void clearSelection();
    // clearSelection when a cell is selected.
    void resetAlignment();
    // The buttons' four-state image.
    void setButtonImage(const QString &path);
    void setMargin(int x, int y);
    void setSpacing(int x, int y);
    QGMBaseButton *button(NineGridsAlignment cell) const { return m_buttons.value(cell); }

    void updateDrawLayout() override;

signals:
    void emitAlignment(NineGridsAlignment cell);

public slots:
    void OnBtnAlign();

private:
    void setupUi();

    // The form, in its own order.
    QGMBaseButton *m_btnRB = nullptr;
    QGMBaseButton *m_btnL = nullptr;
    QGMBaseButton *m_btnLB = nullptr;
    QGMBaseButton *m_btnC = nullptr;
    QGMBaseButton *m_btnRT = nullptr;
    QGMBaseButton *m_btnT = nullptr;
    QGMBaseButton *m_btnLT = nullptr;
    QGMBaseButton *m_btnR = nullptr;
    QGMBaseButton *m_btnB = nullptr;

    QList<QGMBaseButton *> m_buttons; // cell order
    NineGridsAlignment m_current = -1;
    QString m_buttonImage;
    QPoint m_margin{0, 0};
    QPoint m_spacing{1, 1};
};
