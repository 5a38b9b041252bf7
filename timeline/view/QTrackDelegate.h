#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <climits>
#include <utility>
#include <vector>

class QBaseTrackChunk;
class QTLTimelineInfo;
class QTrackBlockDelegate;
class QTrackItemChunk;

// Filled once per row by the row painter and handed to every painter that
// draws on a clip of that row.
struct QTLBlockDrawStyle
{
    QColor rowColor = Qt::white; // fills the corners outside rounded borders
    int cornerRadius = 4;
    int borderWidth = 1;
    int selectedBorderWidth = 1;
};

// Paints one track row of the track view: separator on the top line, the
// row colour by the track's row number (not by the order rows are shown),
// the clips in the visible time window through the clip painter, their
// transitions, the moving copies on top and the veils of hidden and locked
// tracks. Rows are never edited in place.
class QTrackDelegate : public QStyledItemDelegate, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTrackDelegate(QObject *parent = nullptr);
    ~QTrackDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

    QTrackBlockDelegate *blockDelegate() const { return m_blockDelegate; }
    QPalette palette() const override { return m_palette; }
    // Every setter is a write the track view's kept frame is keyed by.
    void setPalette(const QPalette &palette) override;
    void setReverseOrder(bool on);
    bool isReverseOrder() const { return m_reverseOrder; }
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }
    void setSelectedBorderWidth(int width);
    int selectedBorderWidth() const { return m_selectedBorderWidth; }
    void setCornerRadius(int radius);
    int cornerRadius() const { return m_cornerRadius; }
    void setRowColors(const QColor &even, const QColor &odd);
    void rowColors(QColor &even, QColor &odd) const;

    static QTrackItemChunk *trackOf(const QModelIndex &index);
    // Every row hides what lies under it: its top line and its ground (under translucent row colours) are opaque.
    bool rowsAreOpaque() const;

    // The row's shortcuts (on by default): its visible clips found by a search in start order, and clips a
    // few pixels wide painted as fills of their colours. Off, every clip of the row is placed, and every one
    // in view goes through the clip painter.
    void setQuickRows(bool on);
    bool quickRows() const { return m_quickRows; }

    // While a window is set, paint() leaves out the clips that lie wholly outside [left, right] (viewport x) on
    // a painter cut to it: a part of a row painted again gives the pixels the whole row's paint gives there.
    // Their transitions are still drawn, as a bridge reaches over the clip before it.
    void setPaintWindow(int left, int right);
    void clearPaintWindow() { setPaintWindow(INT_MIN, INT_MAX); }
    // The visible parts [left, right] (viewport x) of the row's clips whose pixels depend on the view's
    // horizontal place: those cut at the view's edges now, and those that were cut when the view lay shift
    // pixels further left.
    void appendPlacedClips(const QModelIndex &index, const QRect &rowRect, int shift,
                           std::vector<std::pair<int, int>> &out) const;
    // A clip as painted: its revision then, its row and its place in the content (pixels at the zoom then).
    struct PaintedClip
    {
        const QBaseTrackChunk *clip;
        quint64 revision;
        int row;
        int start, width;
    };
    // While set, paint() adds each clip it paints there.
    void setPaintedClips(std::vector<PaintedClip> *out) { m_paintedOut = out; }

private:
    class Spans;
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                  QTrackItemChunk *track) const;
    // The row's clips in start order that may show in the view [v, v + p]; collected holds them when the row
    // keeps no start order.
    using ClipRange = std::pair<QBaseTrackChunk *const *, QBaseTrackChunk *const *>;
    ClipRange visibleClips(QTrackItemChunk *track, QTLTimelineInfo *info, int v, int p,
                           std::vector<QBaseTrackChunk *> &collected) const;
    QTrackBlockDelegate *m_blockDelegate;
    QPalette m_palette;
    bool m_reverseOrder = false;
    QColor m_evenRowColor = QColor(38, 36, 41);
    QColor m_oddRowColor = QColor(44, 41, 48);
    int m_borderWidth = 1;
    int m_selectedBorderWidth = 1;
    int m_cornerRadius = 4;
    bool m_quickRows = true;
    std::vector<PaintedClip> *m_paintedOut = nullptr;
    int m_windowLeft = INT_MIN;
    int m_windowRight = INT_MAX;
};
