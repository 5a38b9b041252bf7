#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QColor>
#include <QStyledItemDelegate>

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
    void setPalette(const QPalette &palette) override { m_palette = palette; }
    void setReverseOrder(bool on) { m_reverseOrder = on; }
    bool isReverseOrder() const { return m_reverseOrder; }
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }
    void setSelectedBorderWidth(int width) { m_selectedBorderWidth = width; }
    int selectedBorderWidth() const { return m_selectedBorderWidth; }
    void setCornerRadius(int radius) { m_cornerRadius = radius; }
    int cornerRadius() const { return m_cornerRadius; }
    void setRowColors(const QColor &even, const QColor &odd);
    void rowColors(QColor &even, QColor &odd) const;

    static QTrackItemChunk *trackOf(const QModelIndex &index);

    // The row's shortcuts (on by default): its visible clips found by a search in start order, and clips a
    // few pixels wide painted as fills of their colours. Off, every clip of the row is placed, and every one
    // in view goes through the clip painter.
    void setQuickRows(bool on) { m_quickRows = on; }
    bool quickRows() const { return m_quickRows; }

private:
    class Spans;
    QTrackBlockDelegate *m_blockDelegate;
    QPalette m_palette;
    bool m_reverseOrder = false;
    QColor m_evenRowColor = QColor(38, 36, 41);
    QColor m_oddRowColor = QColor(44, 41, 48);
    int m_borderWidth = 1;
    int m_selectedBorderWidth = 1;
    int m_cornerRadius = 4;
    bool m_quickRows = true;
};
