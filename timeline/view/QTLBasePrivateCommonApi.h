#pragma once

#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

class QGMTimeLineWgt;
class QTLTimelineInfo;
class QTrackItemChunk;

// What every row, clip and item painter of the timeline shares: the timeline
// widget (handed down from the top of the painter tree), a font, a palette, a
// name and the nested painters. Each painter derives from a Qt class and
// from this.
class QTLBasePrivateCommonApi
{
public:
    explicit QTLBasePrivateCommonApi(const QString &name);
    virtual ~QTLBasePrivateCommonApi();

    virtual QFont font() const;
    virtual void setFont(const QFont &font);
    virtual QPalette palette() const;
    virtual void setPalette(const QPalette &palette);
    virtual void setFlag(bool on);
    virtual bool flag() const;

    void addChild(QTLBasePrivateCommonApi *child);
    void removeChild(QTLBasePrivateCommonApi *child) { m_children.removeAll(child); }
    const QList<QTLBasePrivateCommonApi *> &children() const { return m_children; }
    // Sets the timeline here and, depth first, in every nested painter.
    void setTimelineWidget(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timelineWidget() const { return m_timeline; }
    QTLTimelineInfo *timelineInfo() const;
    QString painterName() const { return m_name; }
    bool isTrackEditable(QTrackItemChunk *track) const;

    // Program-wide: while off no clip creates its speed data. The work area
    // switches it on before it builds the timeline.
    static void setSpeedRateEnabled(bool on);
    static bool isSpeedRateEnabled();

private:
    QGMTimeLineWgt *m_timeline = nullptr;
    QList<QTLBasePrivateCommonApi *> m_children;
    QString m_name;
    QFont m_font;
    QPalette m_palette;
    bool m_flag = false;
};
