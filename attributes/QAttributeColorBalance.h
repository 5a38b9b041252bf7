// The colour balance module: cyan-red, yellow-blue and purple-green of a visual clip.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QColorBalanceController.h"
#include "attributes/QValueTable.h"

class QSliderCtrl;

// Sliders and controller update each other through the slots below, while m_values handles the
// undo side. Activity is a plain flag: changing it neither refreshes the sliders nor disconnects
// anything.
class QAttributeColorBalance : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeColorBalance(QWidget *parent = nullptr);

    void retranslate() override;

    QColorBalanceController *balanceController();
    // The area tool page shows the module only for some tools: while inactive it ignores refreshes.
    void setBalanceActive(bool active) { m_active = active; }
    // Starts out true, so a page that never touches the flag gets a module that follows its clip.
    bool isBalanceActive() const { return m_active; }

    QSliderCtrl *redControl() const { return m_red; }
    QSliderCtrl *blueControl() const { return m_blue; }
    QSliderCtrl *greenControl() const { return m_green; }

public slots:
    // Has no effect while inactive, so activate the module first and refresh it afterwards.
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void sliderChange(double value);
    void sourceChangeRed(int value);
    void sourceChangeBlue(int value);
    void sourceChangeGreen(int value);
    void undoRefrshMediaToUi();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    QBaseMediaInfoController *createController() override;
    void pushCommand(const QColorBalanceValueData &before, const QColorBalanceValueData &after, const QString &text);

private:
    // Created in the constructor with this widget as parent, and not replaced in the code here
    // afterwards.
    QSliderCtrl *m_red = nullptr;
    QSliderCtrl *m_blue = nullptr;
    QSliderCtrl *m_green = nullptr;
    // Its callback captures this module and calls pushCommand, so the table must not outlive the
    // module; being a member guarantees that.
    QValueTable<QColorBalanceValueData, QColorBalanceController> m_values;
    bool m_active = true;
};
