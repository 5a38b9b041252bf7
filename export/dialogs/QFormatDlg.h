#pragma once
// The export format dialog: category buttons over the format list on the left, output settings on the right, the
// "Settings" dialog for quality and custom encoding. "Export" stores the chosen category and id in the editor's
// settings and the quality and custom settings in the format file; its owner then reads the stored choice back.

#include "editor/common/QGMStandardDialog.h"
#include "export/dialogs/QFormatSourceMgr.h"
#include "export/dialogs/QFormatType.h"
#include "widgets/QGMBaseStyleDelegate.h"

#include <QList>
#include <QStringList>

namespace Ui {
class QFormatDlg;
}
struct ExportFormatChoice;
struct QMediaFormatInfo;
class QExportSettingWgt;
class QFormatSettingDlg;
class QQualitySelectWgt;
class QSettingDlg;
class QGMTableView;
class QGMBaseButton;

// Painter of the format list: the base table painter unchanged.
class QIconTableDelegate : public QGMBaseStyleDelegate
{
    Q_OBJECT
public:
    explicit QIconTableDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QFormatDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QFormatDlg(QWidget *parent = nullptr);
    ~QFormatDlg() override;

    QExportSettingWgt *exportSettingWidget() const { return m_exportSetting; }
    void setFormatSource(QFormatSourceMgr *source);
    void setDuration(qint64 microseconds);
    void setProjectSize(int width, int height);
    void setProjectFormat(const QMediaFormatInfo *format);
    void setVideoMode(bool video, const ExportFormatChoice *stored);
    void selectFormat(const QString &category, const QString &formatId);
    void selectFormatById(const QString &formatId);
    void applyQualityMode(int mode);

    static int categoryMask(const QString &category);
    static QStringList categoryNames(int mask);

    QSettingDlg *settingDialog() const { return m_settingDlg; }
    QFormatSettingDlg *settingEditor() const { return m_editor; }
    QQualitySelectWgt *qualitySelector() const { return m_quality; }
    QFormatType *categoryBar() const { return m_categoryBar; }
    QGMTableView *formatView() const;
    QGMBaseButton *exportButton() const;
    QGMBaseButton *cancelButton() const;
    QFormatSortModel *sortModel() const { return m_sortModel; }
    QString currentFormatId() const { return m_currentFormatId; }

    void updateDrawLayout() override;

public slots:
    void OnBtnOk();
    void OnBtnCancel();
    void changeCategories(int mask);
    void OnSetting();
    void itemChange(QModelIndex index);
    void OnQualityChange(int index);
    void settingValueChanged();
    void refreshFormatChunk(QFormatChunk *chunk);
    void refreshExportInfo();
    void refreshSettingSizeInfo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The editor's choices become the format's custom settings with the chosen quality.
    void storeFormatSettings();

    Ui::QFormatDlg *ui;
    QExportSettingWgt *m_exportSetting = nullptr;
    QSettingDlg *m_settingDlg = nullptr;
    QFormatSettingDlg *m_editor = nullptr;
    QQualitySelectWgt *m_quality = nullptr;
    QFormatSourceMgr *m_source = nullptr;
    QFormatType *m_categoryBar = nullptr;
    QList<FormatCategoryEntry> m_categories;
    QString m_currentFormatId;
    QIconListModel m_iconModel;
    QFormatSortModel *m_sortModel = nullptr;
    QIconTableDelegate *m_delegate = nullptr;
    bool m_videoMode = true;
    bool m_customSwitch = false;
    int m_projectWidth = 0;
    int m_projectHeight = 0;
    qint64 m_duration = 0;
    const QMediaFormatInfo *m_projectFormat = nullptr;
    bool m_built = false;
};
