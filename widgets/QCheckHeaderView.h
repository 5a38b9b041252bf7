#pragma once

// Header with an embedded check-all box, optional pixmap painting of its
// sections and a list of sections that do not react to clicks.

#include <QColor>
#include <QHeaderView>
#include <QList>

class QGMCheckBox;
class QPixmap;

class QCheckHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit QCheckHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~QCheckHeaderView() override;

    void setCheckBoxVisible(bool visible);
    void setTristate(bool on);
    void setTextColor(const QColor &color);
    QColor textColor() const;
    void setSectionClickable(int section, bool clickable);
    bool isSectionClickable(int section) const;
    QGMCheckBox *checkBox() const;

    // Skin pixmaps; without a section pixmap the header paints as usual.
    void setSectionPixmap(const QPixmap &pixmap);
    void setRightEdgePixmap(const QPixmap &pixmap);
    void setPressedSectionPixmap(const QPixmap &pixmap);
    void setSortPixmaps(const QPixmap &ascending, const QPixmap &descending);

signals:
    void checkChange(bool checked);

public slots:
    void OnStateChanged(int state);
    void OnClickCheckBox();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    struct Private;
    Private *d;
};
