#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

class QGMTimeLineWgt;
class QTLCutBtnDrawWgt;
class QTLPlayControl;
class QTimeSignView;

// Transparent overlay over the ruler and the tracks: draws the play line,
// one line per timeline marker and the guide lines that editing code adds
// while it works (snap guides). Never takes mouse input.
class QAuxiliaryLineDelegate : public QWidget
{
    Q_OBJECT
public:
    explicit QAuxiliaryLineDelegate(QGMTimeLineWgt *parent = nullptr);

    void setPlayControl(QTLPlayControl *control);
    void setTimeSignView(QTimeSignView *view);
    void setPlayLineColor(const QColor &colour) { m_playLineColor = colour; }
    QColor playLineColor() const { return m_playLineColor; }
    void setGuideLineColor(const QColor &colour) { m_guideLineColor = colour; }
    void setGuideLineWidth(int width) { m_guideLineWidth = width; }
    int guideLineWidth() const { return m_guideLineWidth; }

    // x in content pixels; no repaint until updateIfGuideLines or a paint.
    void addGuideLine(int contentX) { m_guideLines.push_back(contentX); }
    void clearGuideLines() { m_guideLines.clear(); }
    const std::vector<int> &guideLines() const { return m_guideLines; }
    void updateIfGuideLines();
    // The cut button riding on the play line, made hidden on first use.
    QTLCutBtnDrawWgt *cutButton();
    QTLCutBtnDrawWgt *existingCutButton() const { return m_cutButton; }

public slots:
    void playTimeRefresh() { update(); }
    void timeSignRefresh() { update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGMTimeLineWgt *m_timeline;
    std::vector<int> m_guideLines;
    QTLPlayControl *m_playControl = nullptr;
    QColor m_guideLineColor = QColor(255, 255, 0);
    QColor m_playLineColor = QColor(255, 255, 255);
    QTimeSignView *m_timeSignView = nullptr;
    int m_guideLineWidth = 2;
    QTLCutBtnDrawWgt *m_cutButton = nullptr;
};
