#pragma once

// Paints table cells: selection colours, a thin bottom line, item buttons laid
// out in a cell by an alignment, and an optional check column.

#include <QColor>
#include <QImage>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>

class IBaseChunk;
class QItemButtonList;
class QGMStyleButton;
struct QItemControlState;

class QGMBaseStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QGMBaseStyleDelegate(QObject *parent = nullptr);
    ~QGMBaseStyleDelegate() override;

    virtual bool itemButtonEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index);
    virtual void drawBottomLine(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const;
    virtual void drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const;
    virtual void drawCheckColumn(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void setHighlightColor(const QColor &color);
    QColor highlightColor() const;
    void setHighlightedTextColor(const QColor &color);
    QColor highlightedTextColor() const;
    void setGridColor(const QColor &color);
    void setBottomLineVisible(bool visible);
    void setCheckEnabled(bool enabled);
    // -1 also restores the application's override cursor.
    void setHoverRow(int row);
    int hoverRow() const;
    bool setItemButtonList(QItemButtonList *list);
    QItemButtonList *itemButtonList(int column) const;
    bool isOverItemButton() const;
    int buttonState() const;

    // Button rectangles of a cell in layout order: x = start + i * spacing + the
    // widths before it, centred vertically; start by the list's alignment.
    QVector<QRect> buttonRects(const QItemButtonList *list, const QRect &cell) const;

signals:
    void clickWidgt(const QModelIndex &index);
    void emitCheckStateChange(const QModelIndex &index, int newState);

protected:
    struct Record;
    Record *record() const { return d; }
    void paintButton(QPainter *painter, QGMStyleButton *button, const QRect &rect, bool selected, bool hoverRow,
                     bool enabled) const;
    QRect checkRect(const QRect &cell) const;

private:
    Record *d;
};

// Table delegate whose item buttons follow the control-state records of each
// item's record; a record of kind 1 draws a progress bar in the cell.
class QGMControlStyleDelegate : public QGMBaseStyleDelegate
{
    Q_OBJECT
public:
    explicit QGMControlStyleDelegate(QObject *parent = nullptr);

    bool itemButtonEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
    void drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const override;

    struct Placed
    {
        QWidget *widget;
        QItemControlState *state;
        QRect rect;
    };
    // The buttons of a cell that have a shown record, placed for this row.
    QVector<Placed> placeButtons(const QItemButtonList *list, IBaseChunk *chunk, const QRect &cell,
                                 int row) const;
};
