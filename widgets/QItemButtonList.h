#pragma once

// The buttons drawn inside the items of one view column. The list does not own
// its buttons; whoever creates the list frees it.

#include <QList>

class QWidget;

class QItemButtonList
{
public:
    explicit QItemButtonList(int column);
    ~QItemButtonList();

    // Appends the widget and adds its current width to the total width.
    bool addWidget(QWidget *widget);
    void updateWidth();
    void setAlignment(int alignment) { m_alignment = alignment; }
    int alignment() const { return m_alignment; }
    void setSpacing(int spacing) { m_spacing = spacing; }
    int spacing() const { return m_spacing; }
    void setOffsetX(int x) { m_offsetX = x; }
    void setOffsetY(int y) { m_offsetY = y; }
    void setHoverRowOnly(bool on) { m_hoverRowOnly = on; }
    bool isHoverRowOnly() const { return m_hoverRowOnly; }
    bool isHidden() const { return m_hidden; }
    int width() const { return m_totalWidth; }
    int count() const { return m_buttons.size(); }
    QWidget *widget(int i) const { return m_buttons.value(i); }
    int column() const { return m_column; }

private:
    QList<QWidget *> m_buttons;
    int m_column;
    int m_alignment = 132; // Qt::AlignCenter
    int m_spacing = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_totalWidth = 0;
    bool m_hoverRowOnly = true;
    bool m_hidden = false;
};
