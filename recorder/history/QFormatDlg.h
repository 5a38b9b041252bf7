#pragma once

// The recorder's format dialog: the output format of the current recording mode is picked from category tabs
// and a grid of format tiles (with a search box), a quality choice ("High Quality", "Small Size", "Customized")
// and the encoder panel that slides in under the grid from a tile's "Settings" button. OK stores the choice and
// its values and rebuilds the mode's output format; Cancel stores nothing. One instance at a time, made by
// instance() and dropped by release() before each opening.

#include "editor/common/QGMStandardDialog.h"

#include "widgets/QBaseDetailsModel.h"

#include <QModelIndex>
#include <QStringList>

#include <string>
#include <vector>

class QGMScrollBar;
class QGMStyleButton;
class QItemButtonList;
class QParallelAnimationGroup;

namespace recorder {

namespace Ui {
class QFormatDlg;
}
class QFormatChunk;
class QFormatListDelegate;
class QFormatSettingDlg;
class QFormatSortModel;
class QFormatType;
class QIconListModel;

class QFormatDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    // The one dialog, created with parent on first use; null when it cannot be made.
    static QFormatDlg *instance(QWidget *parent);
    // Deletes the dialog; the next instance() makes a new one.
    static void release();

    // Shows the tabs of the mode and selects the stored format of the mode.
    void setVideoMode(bool video);
    bool isVideoMode() const { return m_video; }

    // 1 high quality, 0 small size, 2 customized; anything else is ignored.
    void setQualityMode(int mode);
    // Adds "Customized" to the quality box (present) or takes it away.
    void setCustomizedItem(bool present);
    // "Customized" is offered exactly when the format has stored custom values.
    void updateCustomizedItem(const QString &formatId);
    // Slides the settings panel in under the grid or out of it (150 ms).
    void showSettingPanel(bool show);
    bool isSettingPanelShown() const { return m_panelShown; }
    // Makes the last tile with that id current.
    void selectFormatById(const QString &formatId);

    QFormatType *formatType() const { return m_formatType; }
    QFormatSortModel *sortModel() const { return m_sortModel; }
    QIconListModel *listModel() const { return m_listModel; }
    QGMStyleButton *settingButton() const { return m_settingButton; }
    const QChunkRows &formatItems() const { return m_items; }
    Ui::QFormatDlg *form() const { return ui; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateDrawLayout() override;

public slots:
    void OnBtnOk();
    void OnBtnCancel();
    void changeCategories(QString name);
    void OnSetting(QModelIndex index);
    void doubleClickItemView(QModelIndex index);
    void itemChange(QModelIndex index);
    void OnQualityChange(int index);
    void settingValueChanged();
    void OnSearchString(QString text);
    void OnChangeFormat(std::string formatId);
    void OnReset();

private:
    explicit QFormatDlg(QWidget *parent);
    ~QFormatDlg() override;

    void loadCategories();
    void loadFormatChunks();
    QFormatSettingDlg *panel() const;

    Ui::QFormatDlg *ui;
    QFormatType *m_formatType = nullptr;
    std::vector<std::string> m_categories;
    QGMScrollBar *m_scrollBar = nullptr;
    QChunkRows m_items;
    QIconListModel *m_listModel = nullptr;
    QFormatSortModel *m_sortModel = nullptr;
    QItemButtonList *m_hoverButtons = nullptr;
    QGMStyleButton *m_settingButton = nullptr;
    QFormatListDelegate *m_delegate = nullptr;
    QParallelAnimationGroup *m_slide = nullptr;
    bool m_video = true;
    bool m_swallowQualityChange = false;
    bool m_panelShown = false;

    static QFormatDlg *s_instance;
};

} // namespace recorder
