#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QTableView;
class QTLCutBtnDrawWgt;

// The cut button's editor, the last item editor on the viewport (it sees the
// mouse first): a click on the button splits the selection at the play head,
// a drag of more than a pixel moves the play head and the button with it.
// Positions are viewport coordinates; the button widget covers the viewport.
class QTLCutEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLCutEventFilter(QTableView *view);

    void setCutButtonVisible(bool on);
    bool isCutButtonVisible() const;
    void setCutButtonImage(const QString &path);
    void setCutButtonToolTip(const QString &text);
    void setCutButtonInsets(int left, int right);
    QRect hitRect() const;
    void moveButtonTo(const QPoint &point);
    QTLCutBtnDrawWgt *cutButton() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void emitCutOperate();

public slots:
    void isCanSplit(bool can);
    void mediaBlockSelectChange();

private:
    bool press(QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);
    void takePressOffsets(const QPoint &pos);
    void fitButtonToViewport() const;

    int m_leftInset = 0;
    int m_rightInset = 0;
    bool m_pressed = false;
    int m_offsetX = 0;
    int m_offsetY = 0;
    QPoint m_pressPos;
    bool m_moved = false;
    bool m_mouseDown = false;
    bool m_tipShown = false;
    QString m_toolTip;
};
