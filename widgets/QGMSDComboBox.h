/*
 * Couples a delegate that paints popup rows with the combo box that configures it. The delegate
 * keeps its own copy of the current index, fed through the changeIndex() slot, and compares it
 * with the row being painted. The combo owns both the delegate and the popup style, and its
 * setters write into them; callers needing finer control reach the two objects through
 * itemDelegate() and comboStyle().
 */
#pragma once

// Combo box whose face is drawn by the rect-image mix-in, with an optional
// image arrow button and a popup list painted by QComboBoxItemDelegate.

#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseRectImageDraw.h"
#include "widgets/QGMComboBoxBase.h"

#include <QComboBox>

class QGMBaseButton;
class QGMComboboxStyle;

// Paints the rows of the combo popups: background by state, optional image,
// elided text.
class QComboBoxItemDelegate : public QBaseIconListDelegate
{
    Q_OBJECT
public:
    explicit QComboBoxItemDelegate(QObject *parent = nullptr);

    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setItemBackground(const QColor &color);
    QColor itemBackground() const { return m_itemBackground; }
    void setHoverBackground(const QColor &color);
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }
    // Switches on the separate looks for the current row and for a highlighted row that is not
    // current.
    void setMarkCurrent(bool on);
    int currentIndex() const { return m_currentIndex; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QImage itemImage(const QModelIndex &index) const override;
    // Gives the image box in the coordinates of option.rect, not relative to the row.
    QRect imageRect(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawExtra(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QColor backgroundColor(const QModelIndex &index) const override;

public slots:
    void changeIndex(int index);

private:
    int m_rowHeight = 25;
    QColor m_itemBackground;
    // Read only by drawExtra(), so it has no effect until setMarkCurrent(true).
    QColor m_hoverBackground;
    QColor m_textColor;
    bool m_markCurrent = false;
    // Starts at 0, so row 0 counts as current until the first changeIndex() call.
    int m_currentIndex = 0;
    // Left and right are offsets from the row's left edge, both inclusive; drawText() also adds
    // them up to find where the text starts.
    int m_imageLeft = 5;
    int m_imageTop = -1; // -1: centred vertically
    int m_imageRight = 24;
    int m_imageBottom = 18;
    bool m_showImages = true;
};

class QGMSDComboBox : public QGMComboBoxBase
{
    Q_OBJECT
public:
    explicit QGMSDComboBox(QWidget *parent = nullptr);
    ~QGMSDComboBox() override;

    void setBackgroundMultiState(bool multiState);
    using QGMComboBoxBase::setArrowKeepsSize;
    using QGMComboBoxBase::arrowKeepsSize;
    void setTextColors(const QColor &text, const QColor &selectedText);
    void setStateTextColors(const QColor &normal, const QColor &hover, const QColor &focus, const QColor &disabled);
    void setItemBackgroundColor(const QColor &color);
    void setItemSelectedBackground(const QColor &color);
    void setPopupFrame(int width, const QColor &color);
    void setRowHeight(int height);
    void setItemFont(const QFont &font);
    // Hides the non-virtual QComboBox getter to return the concrete type; a call through a
    // QComboBox pointer gets Qt's version. The combo deletes the delegate, so callers must not.
    QComboBoxItemDelegate *itemDelegate() const;
    QGMComboboxStyle *comboStyle() const;

private:
    // Sets the row colours without marking them as custom, which lets the constructor and
    // setStateTextColors() share it.
    void applyTextColors(const QColor &text, const QColor &selectedText);

    struct Private;
    Private *d;
};

// A QGMSDComboBox with its own meta-object, for style sheets that select it by class.
class QFBComboBox : public QGMSDComboBox
{
    Q_OBJECT
public:
    explicit QFBComboBox(QWidget *parent = nullptr)
        : QGMSDComboBox(parent)
    {
    }
};
