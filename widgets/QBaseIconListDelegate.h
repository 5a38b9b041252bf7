#pragma once

// Paints one grid item of the icon-mode list views in fixed steps
// (background and frames, picture, gradient, text, item buttons, check box),
// each a virtual step that derived delegates replace.
//
// Pictures: a QImage or QPixmap in the decoration role is drawn as it is; a
// text there is always an image file path, never anything else.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

class IBaseChunk;
class QItemButtonList;
class QGMStyleButton;

class QBaseIconListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QBaseIconListDelegate(QObject *parent = nullptr);
    ~QBaseIconListDelegate() override;

    virtual QImage itemImage(const QModelIndex &index) const;
    virtual QRect imageRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const;
    virtual void drawGradient(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const;
    virtual void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const;
    virtual void drawCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const;
    virtual bool itemButtonEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index);
    virtual void drawExtra(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual QColor backgroundColor(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void setImageMargins(int left, int top, int right, int bottom);
    QRect imageMargins() const; // left, top, right, bottom as x1, y1, x2, y2
    void setImageMode(int mode);
    int imageMode() const;
    void setSelectedFrameWidth(int width);
    void setSelectedColor(const QColor &color);
    QColor selectedColor() const;
    void setFrameMargins(int left, int top, int right, int bottom);
    void setHoverFrameWidth(int width);
    void setImageBackground(const QColor &color);
    QColor imageBackground() const;
    void setTextAlignment(int alignment);
    int textAlignment() const;
    void setTextMargins(int left, int top, int right, int bottom);
    QRect textMargins() const; // left, top, right, bottom as x1, y1, x2, y2
    void setFont(const QFont &font);
    QFont font() const;
    void setSelectedTextColor(const QColor &color);
    QColor selectedTextColor() const;
    void setSelectedBackground(const QColor &color);
    QColor selectedBackground() const;
    void setHoverRow(int row);
    int hoverRow() const;
    bool setItemButtonList(QItemButtonList *list);
    QItemButtonList *itemButtonList(int column) const;
    bool isOverItemButton() const;
    // 0 none, 1 hover, 2 pressed: the last button event.
    int buttonState() const;

    // The record behind an item, from the model's pointer role (null when none).
    static IBaseChunk *chunkOf(const QModelIndex &index);

signals:
    void emitPaintIndex(const QModelIndex &index);
    void clickWidgt(const QModelIndex &index);
    void emitCheckStateChange(const QModelIndex &index, int newState);

protected:
    struct Style;
    Style *style() const { return d; }
    QRect checkRect(const QStyleOptionViewItem &option) const;
    // Draws one item button as the delegates do: state strip chosen by row and mouse.
    void paintButton(QPainter *painter, QGMStyleButton *button, const QRect &rect, bool selected, bool hoverRow,
                     bool enabled) const;

private:
    Style *d;
};

// Icon delegate whose item buttons follow the control-state records kept in
// each item's record: a button without a record is not drawn.
class QGMListControlStyleDelegate : public QBaseIconListDelegate
{
    Q_OBJECT
public:
    explicit QGMListControlStyleDelegate(QObject *parent = nullptr);

    void drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const override;
    bool itemButtonEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
};
