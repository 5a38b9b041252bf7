#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

// Row colours, font and item size shared by a list or table model and its
// view. Rows count from 0, so row 0 is even. The view keeps hoverRow up to
// date as the mouse moves (-1 when it leaves).
class QGMViewModelDrawAttribute
{
public:
    QGMViewModelDrawAttribute()
    {
        m_font.setFamily(QStringLiteral("Tahoma"));
        m_font.setPixelSize(12);
        m_font.setWeight(QFont::Normal);
    }

    void setHoverRow(int row) { m_hoverRow = row; }
    int hoverRow() const { return m_hoverRow; }
    void setHoverColors(const QColor &background, const QColor &text)
    {
        m_hoverBackground = background;
        m_hoverText = text;
    }
    void setRowBackgroundColors(const QColor &even, const QColor &odd)
    {
        m_evenRowBackground = even;
        m_oddRowBackground = odd;
    }
    // Odd first, as the callers pass them.
    void setRowTextColors(const QColor &odd, const QColor &even)
    {
        m_oddRowText = odd;
        m_evenRowText = even;
    }
    void setFont(const QFont &font) { m_font = font; }
    QFont font() const { return m_font; }
    void setItemSize(int width, int height) { m_itemSize = QSize(width, height); }
    QSize itemSize() const { return m_itemSize; }

    QColor backgroundFor(int row) const
    {
        if (row == m_hoverRow)
            return m_hoverBackground;
        return (row % 2 == 0) ? m_evenRowBackground : m_oddRowBackground;
    }
    QColor textFor(int row, bool marked) const
    {
        if (marked)
            return m_markedText;
        if (row == m_hoverRow)
            return m_hoverText;
        return (row % 2 == 0) ? m_evenRowText : m_oddRowText;
    }

private:
    int m_hoverRow = -1;
    QColor m_hoverBackground{51, 51, 51};
    QColor m_hoverText{255, 255, 255};
    QColor m_evenRowBackground{35, 35, 35};
    QColor m_oddRowBackground{35, 35, 35};
    QColor m_oddRowText{205, 196, 180};
    QColor m_evenRowText{205, 196, 180};
    QColor m_markedText{255, 140, 71};
    QFont m_font;
    QSize m_itemSize{50, 50};
};
