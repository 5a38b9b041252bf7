#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"
#include "timeline/view/QTimeSignView.h"

#include <vector>

class QAuxiliaryLineDelegate;
class QKeyEvent;
class QMediaBlockChunk;
class QMouseEvent;
class QTLMediaChunk;
class QTLMediaSignDelegate;
class QTrackView;

// Owns the markers that belong to clips. A marker is dragged along its clip
// (snapping to clip edges, the play head, ruler markers and other clips'
// markers unless Ctrl is held); a click or the end of a drag moves the play
// head to it; a double click asks for its edit dialog. The model operations
// record one undo step each. A marker's time is a list position of its clip:
// it shows at clip start + time - left trim.
class QTLMediaSignEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLMediaSignEventFilter(QTrackView *view);
    ~QTLMediaSignEventFilter() override;

    QTLMediaSignDelegate *mediaSignDelegate() const;

    QTimeSignInfo *addMediaSign(QTLMediaChunk *clip, qint64 time);
    // 1 added, 0 one was at that place already (out = it), -1 not exactly one selected clip under the play head.
    int addMediaSignAtPlayhead(QTimeSignInfo **out);
    QTimeSignInfo *addMediaSignCopy(QTLMediaChunk *clip, const QTimeSignInfo &values);
    void changeSingInfo(QTLMediaChunk *clip, QTimeSignInfo *sign, const QTimeSignInfo &values);
    bool removeMediaSign(QTLMediaChunk *clip, QTimeSignInfo *sign);
    bool removeMediaSignAt(QTLMediaChunk *clip, qint64 time);
    void clear();
    int indexOfSign(QTLMediaChunk *clip, qint64 time) const;
    QTimeSignInfo *signAt(QTLMediaChunk *clip, int index) const;
    QTimeSignInfo *signUnderPoint(const QPoint &point, QMediaBlockChunk **clip) const;
    // Timeline times of the clip's markers that lie strictly inside its window.
    void collectClipSignTimes(QTLMediaChunk *clip, std::vector<qint64> &out) const;
    void collectOtherSignTimes(std::vector<qint64> &out, QTLMediaChunk *skip) const;
    void drawSnapLine(QAuxiliaryLineDelegate *overlay) const;
    bool handleKeyPress(QKeyEvent *event);
    bool handleKeyRelease(QKeyEvent *event);

    QTimeSignInfo *pressedSign() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void emitEditSign(QMediaBlockChunk *clip, QTimeSignInfo *sign);

public slots:
    void deletedBlockChunk(QMediaBlockChunk *clip, bool deleted) override;

private:
    QTimeSignInfo *appendSign(QTLMediaChunk *clip, const QTimeSignInfo &values);
    void collectSnapTimes();
    void showSignTip();
    bool mousePressEvent(QMouseEvent *event);
    bool mouseMoveEvent(QMouseEvent *event);
    bool mouseReleaseEvent(QMouseEvent *event);
    bool mouseDoubleClickEvent(QMouseEvent *event);
    void repaint();

    struct Private;
    Private *d;
};
