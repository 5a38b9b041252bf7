// The equaliser module: one "Style:" row offering the audio effect presets, with a button that opens the band
// dialog for a custom curve.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QAudioEQController.h"

class QAudioEffectManager;
class QAudioEqualizerDlg;
class QComboBox;
class QEQCombobox;

class QAttributeEQ : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    // effectsFolder: where the presets are read from; empty for the installation's.
    explicit QAttributeEQ(QWidget *parent = nullptr, const QString &effectsFolder = QString());
    ~QAttributeEQ() override;

    void retranslate() override;
    QAudioEQController *eqController();
    QAudioEffectManager *effectManager() const { return m_effects; }
    QEQCombobox *styleControl() const { return m_style; }
    // The dialog while it is open, null otherwise.
    QAudioEqualizerDlg *equalizerDialog() const { return m_dialog; }

    bool isCustomEffect(int index) const;
    void fillEffectCombo(QComboBox *combo) const;

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void indexEQChange(int index);
    void sourceChangeEqIndex(int index);
    void OnBtnCustomize();
    void synchronizationEqData(const double *hz, const double *db, uint count, uint rate);
    void refreshDataForIndex(int index);
    void undoRefrshMediaToUi();

protected:
    QBaseMediaInfoController *createController() override;

private:
    void pushCommand(const QAudioEQData &before, const QAudioEQData &after, const QString &text);
    void showIndex(int index);

    QEQCombobox *m_style = nullptr;
    QAudioEffectManager *m_effects = nullptr;
    QAudioEqualizerDlg *m_dialog = nullptr;
    int m_lastIndex = -1;
    bool m_dialogOpen = false;
    // Set while a reset runs: the style change it causes is part of the reset's one command.
    bool m_resetting = false;
};
