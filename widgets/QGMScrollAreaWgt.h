#pragma once

// A panel holding a scroll area whose content is one horizontal (odd layout
// type) or vertical (even) list of widgets, with optional stretch before and
// after the list. Type 5 and 6 leave out the leading stretch, 9 and 10 the
// trailing one.

#include "widgets/QGMWidget.h"

class QAbstractButton;
class QBoxLayout;
class QScrollArea;
class QSpacerItem;

class QGMScrollAreaWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMScrollAreaWgt(int layoutType, QWidget *parent = nullptr);
    ~QGMScrollAreaWgt() override;

    QScrollArea *scrollArea() const;
    QBoxLayout *listLayout() const;
    QWidget *scrollAreaWidget() const;
    void setBackgroundColor(const QColor &color);
    void addWidget(QWidget *widget);
    void removeWidget(QWidget *widget);
    QAbstractButton *buttonAt(int index) const;
    int indexOf(QAbstractButton *button) const;
    int count() const;

private:
    struct Form;
    Form *f;
};
