// The equaliser dialog: a style list and ten band sliders. Dragging a band turns the chosen style into the
// user's own "Custom" curve; every change is handed out at once so the clip plays it while the dialog is open.
#pragma once

#include "editor/common/QGMStandardDialog.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class QAudioEffectManager;
class QGMBaseButton;
class QGMBaseSlider;
class QGMSDComboBox;
class QLabel;
class QMouseEvent;

// One band: a vertical slider over 0..20 (-10..+10 dB) above the band's name.
class QEqItemWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QEqItemWgt(QWidget *parent = nullptr);

    QGMBaseSlider *slider() const { return m_slider; }
    QLabel *label() const { return m_label; }
    void setBandName(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QGMBaseSlider *m_slider = nullptr;
    QLabel *m_label = nullptr;
};

// The user's own curve as the band strip keeps it.
struct QEqCustomCurve
{
    std::vector<double> hz;
    std::vector<double> db;
    uint rate = 100;
    uint count() const { return uint(hz.size()); }
};

class QAudioEqualizerWgt : public QWidget
{
    Q_OBJECT
public:
    QAudioEqualizerWgt(int columns, QWidget *parent = nullptr);

    int columnCount() const { return m_items.size(); }
    QEqItemWgt *item(int column) const { return m_items.value(column); }
    // The column whose slider it is, -1 for another widget.
    int columnOfSlider(const QObject *slider) const;

    QEqCustomCurve *customCurve() const { return m_custom.get(); }
    void setCustomCurve(const double *hz, const double *db, uint count, uint rate);
    void clearCustomCurve() { m_custom.reset(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QEqItemWgt *> m_items;
    std::unique_ptr<QEqCustomCurve> m_custom;
};

class QAudioEqualizerDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QAudioEqualizerDlg(QWidget *parent = nullptr);

    // Keeps the manager and finds its "Custom" preset (the last one of that name).
    void setEffectManager(QAudioEffectManager *manager);
    int customIndex() const { return m_customIndex; }
    // Copies a style's curve and rate into the strip's custom curve; an empty curve drops the custom curve, and
    // the "Custom" preset itself copies nothing.
    void copyEffectToCustom(int index);

    QGMSDComboBox *comboBox() const { return m_combo; }
    QAudioEqualizerWgt *equalizerWgt() const { return m_strip; }
    QGMBaseButton *okButton() const { return m_ok; }
    QGMBaseButton *cancelButton() const { return m_cancel; }
    QLabel *styleLabel() const { return m_label; }

    void updateDrawLayout() override;

signals:
    void emitEqData(const double *hz, const double *db, uint count, uint rate);

public slots:
    void indexEQChange(int index);
    void OnChangeToCustomedEffect(QMouseEvent *event);
    void OnSetEqualizerValue(QMouseEvent *event);
    // Sliders from the gains of a curve of count points; columns past the curve show 0 dB.
    void setEqualizerVal(const double *gains, uint count);

private:
    QLabel *m_label = nullptr;
    QGMSDComboBox *m_combo = nullptr;
    QAudioEqualizerWgt *m_strip = nullptr;
    QGMBaseButton *m_cancel = nullptr;
    QGMBaseButton *m_ok = nullptr;
    QAudioEffectManager *m_effects = nullptr;
    int m_customIndex = -1;
};
