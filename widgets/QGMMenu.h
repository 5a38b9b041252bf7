#pragma once

// Frameless, translucent popup menu painted entirely by its own QGMMenuStyle.
// X11 and Wayland popups carry no window-class shadow, so there is none to remove.
// The skin helpers set colours and check images through the setters below,
// which write the style and do not repaint.

#include <QMenu>

class QGMMenuStyle;

class QGMMenu : public QMenu
{
    Q_OBJECT
public:
    explicit QGMMenu(QWidget *parent = nullptr);
    QGMMenu(const QString &title, QWidget *parent = nullptr);
    ~QGMMenu() override;

    void setBorderWidth(int width);
    void setFrameColor(const QColor &color);
    void setEmptyAreaColor(const QColor &color);
    void setItemBackgroundColor(const QColor &color);
    void setItemTextColor(const QColor &color);
    void setSelectedBackgroundColor(const QColor &color);
    void setSelectedTextColor(const QColor &color);
    void setDisabledBackgroundColor(const QColor &color);
    void setDisabledTextColor(const QColor &color);
    void setSeparatorColor(const QColor &color);
    // A missing file stores an empty image, so the painted fallback is used.
    void setRadioImageFile(const QString &file);
    void setCheckImageFiles(const QString &checkedFile, const QString &uncheckedFile);

    QGMMenuStyle *menuStyle() const;

private:
    void setUp();

    struct Private;
    Private *d;
};

// Creates a titled QGMMenu under parent and adds its menu action to parent.
QMenu *addStyledMenu(QWidget *parent, const QString &title);
