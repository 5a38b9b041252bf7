#pragma once

#include <QColor>
#include <QHeaderView>

class QAbstractScrollArea;
class QGMStyleButton;
class QTrackItemChunk;

// The column of track headers left of the track view: one section per view
// row, as high as the track. Each section shows the row colour, the track's
// name and number. The four header buttons (hide, show, lock, unlock) exist
// for the timeline to connect and to key the per-track states with.
class QTrackHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    QTrackHeaderView(QAbstractScrollArea *trackView, int buttonCount, QWidget *parent = nullptr);
    ~QTrackHeaderView() override;

    QGMStyleButton *headerButton(int i) const;
    int headerButtonCount() const { return m_buttons.size(); }
    void setReverseOrder(bool on) { m_reverseOrder = on; }
    bool isReverseOrder() const { return m_reverseOrder; }
    void setRowColors(const QColor &even, const QColor &odd);

    virtual QString trackName(int row) const;
    virtual QString trackNumberText(int row) const;

public slots:
    void changeTrackName(const QModelIndex &index, const QString &name);
    void barRangeChange(int min, int max);

signals:
    void emitChangeTrackName(const QModelIndex &index, const QString &name);
    void emitTrackMovoTo(int from, int to);
    void emitTrackClicked(int row);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QTrackItemChunk *trackAt(int row) const;

    QList<QGMStyleButton *> m_buttons;
    QAbstractScrollArea *m_trackView;
    bool m_reverseOrder = false;
    QColor m_evenRowColor = QColor(38, 36, 41);
    QColor m_oddRowColor = QColor(44, 41, 48);
    int m_nameLeft = 5;
    int m_nameRight = 5;
};
