#pragma once

#include <QObject>
#include <QPointer>

class QPainter;
class QWidget;

// A translucent window over a widget of ours comes out black where no compositor blends it with what lies beneath;
// such a window paints a copy of that widget instead. This follows the widget and its children, repaints the window
// when they repaint (its own copying is not followed) and paints the copy.
class QBackdropCopy : public QObject
{
public:
    // `wanted` says whether the window paints the copy now (its own rule for a missing compositor).
    QBackdropCopy(QWidget *window, bool (*wanted)());

    void setBackdrop(QWidget *widget);
    // A visible backdrop and the window's rule for a copy.
    bool active() const;
    // The widget beneath the window's whole area, black where it does not reach.
    void paint(QPainter &painter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool (*m_wanted)();
    QPointer<QWidget> m_backdrop;
    bool m_copying = false;
};
