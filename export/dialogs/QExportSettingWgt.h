#pragma once
// Right-hand panel of the export dialog: output name, output folder with a folder chooser, thread count, and the
// resolution, expected size and duration of the export with the "Settings" button.

#include "widgets/QGMWidget.h"

namespace Ui {
class QExportSettingWgt;
}

class QExportSettingWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QExportSettingWgt(QWidget *parent = nullptr);
    ~QExportSettingWgt() override;

    void setOutputName(const QString &name);
    QString outputName() const;
    void setOutputFolder(const QString &folder);
    QString outputFolder() const;
    // 1 to 8 select the item of that number when there is one; any other count selects "Auto".
    void setThreadCount(int count);
    int threadCount() const; // 0 = "Auto"
    void retranslate();
    Ui::QExportSettingWgt *form() const { return ui; }
    // A sound-only format has no picture size: its resolution value is hidden and the line names what the
    // "Settings" button sets instead, the quality.
    void setResolutionShown(bool shown);

    void updateDrawLayout() override;

signals:
    void emitShowSetting();

public slots:
    void setMediaDurtion(QString text);
    void setMediaResolution(QString text);
    void setMediaSize(QString text);
    void OnBtnSelPath();

private:
    Ui::QExportSettingWgt *ui;
    bool m_built = false;
    bool m_resolutionShown = true;
};
