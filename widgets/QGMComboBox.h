#pragma once

// The second styled combo box. Once a background image is set its popup is a
// list of its own whose rows are QGMComboBoxItem widgets, each painting its
// row (background by state, separators, icon, text). Popup colours, frame,
// width and item heights live in the combo box and are applied to the rows and
// to its accumulated style sheet, where each rule is replaced, never repeated.

#include "widgets/QGMBaseRectImageDraw.h"
#include "widgets/QGMComboBoxBase.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QVariant>
#include <QWidget>

class QGMBaseButton;
class QListWidget;
class QListWidgetItem;

struct QGMComboItemStyle
{
    QColor normalBackground{255, 255, 255};
    QColor hoverBackground{229, 243, 255};
    QColor selectedBackground{205, 232, 255};
    int separatorWidth = 0;
    QColor separatorColor{Qt::black};
    int textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool highlightCurrent = false;
    int extraX = -1; // -1: 2 px from the left
    int extraY = -1; // -1: centred vertically
    QColor bandColor{Qt::black};
};

class QGMComboBoxItem : public QWidget, public QGMBaseRectImageDraw
{
    Q_OBJECT
public:
    QGMComboBoxItem(QWidget *parent, QListWidgetItem *item);

    void setItemStyle(const QGMComboItemStyle &style);
    QGMComboItemStyle itemStyle() const { return m_style; }
    // A widget shown inside the row, placed when the row is shown.
    void setExtraWidget(QWidget *widget);
    QWidget *extraWidget() const { return m_extra; }
    void setBandHeight(int height);
    int bandHeight() const { return m_bandHeight; }
    bool isHovered() const { return m_hovered; }
    QListWidgetItem *listItem() const { return m_item; }
    int widthForText(const QString &text, const QFont &font) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QListWidgetItem *m_item; // not owned
    QGMComboItemStyle m_style;
    bool m_hovered = false;
    QWidget *m_extra = nullptr;
    int m_bandHeight = 0;
};

class QGMComboBox : public QGMComboBoxBase
{
    Q_OBJECT
public:
    explicit QGMComboBox(QWidget *parent = nullptr);
    ~QGMComboBox() override;

    bool setBackgroundImageFile(const QString &file);
    void setArrowImageFile(const QString &file, bool keepSize);

    void addItem(const QString &text, const QVariant &data = QVariant());
    void addItems(const QStringList &texts);
    void addItemWidget(const QImage *icon, const QString &text, const QVariant &data = QVariant());
    void insertItemWidget(int index, const QImage *icon, const QString &text, const QVariant &data = QVariant());

    void setTextColors(const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);
    void setItemTextColor(const QColor &color);
    void setItemTextColors(const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);
    void setPopupFont(const QFont &font);
    void setPopupItemHeight(int height);
    void setItemTextAlignment(int alignment);
    void setItemBackground(const QColor &color);
    void setItemSelectedBackground(const QColor &color);
    void setPopupMinWidth(int width);
    void setPopupFrame(int width, const QColor &color);
    void setPopupOffset(int x, int y);
    // Where each row draws its icon (a zero width or height takes the icon's own) and the margins of its text;
    // applied to the rows there are and to later ones.
    void setItemIconRect(int left, int top, int right, int bottom);
    void setItemTextMargins(int left, int top, int right, int bottom);
    // The row style handed to every row; setting it re-applies it.
    void setItemStyle(const QGMComboItemStyle &style);
    QGMComboItemStyle itemStyle() const;
    QListWidget *popupList() const;
    QGMComboBoxItem *rowWidget(int row) const;
    int popupWidth() const;

    virtual void rowWidgetAdded(QGMComboBoxItem *row, int index);
    virtual void rowWidgetRemoved(QGMComboBoxItem *row);

public slots:
    void showPopup() override;
    void hidePopup() override;
    void changeEditColor(const QString &text);
    void currentIndexChangeSlot(int index);

protected:
    void editorPlaced() override;

private:
    void ensurePopupList();
    void replaceRule(const QString &opening, const QString &closing, const QString &rule);
    void applyLineEditSheet();
    void applyItemStyle();
    void preparePopup();

    struct Private;
    Private *d;
};
