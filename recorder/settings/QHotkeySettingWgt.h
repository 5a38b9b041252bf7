#pragma once

// The "Hotkeys" page of the Preferences dialog: the recorder's six global hot keys, one capture edit each.
// A captured combination is registered with the system at once; rows whose combination could not be registered
// carry a conflict mark. The page works on the hot-key service's shortcut objects directly, so every change is
// live while the dialog is open; apply stores the combinations in the settings object.

#include "recorder/settings/QBaseSettingWgt.h"

#include <QImage>
#include <QMap>

class QGlobalShortCut;
class QKeyListenerLineEdit;
class QLabel;

class QHotkeySettingWgt : public QBaseSettingWgt
{
    Q_OBJECT
public:
    explicit QHotkeySettingWgt(QWidget *parent = nullptr);
    ~QHotkeySettingWgt() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;
    void load() override;

    bool hasUnregisteredHotkey() const;
    QKeyListenerLineEdit *editForId(int id) const;

    void updateDrawLayout() override;

    QKeyListenerLineEdit *m_leStart;
    QKeyListenerLineEdit *m_lePause;
    QKeyListenerLineEdit *m_leSnapshot;
    QKeyListenerLineEdit *m_leCut;
    QKeyListenerLineEdit *m_leWebcam;
    QKeyListenerLineEdit *m_leToolbar;
    QLabel *m_labStart;
    QLabel *m_labPause;
    QLabel *m_labSnapshot;
    QLabel *m_labCut;
    QLabel *m_labWebcam;
    QLabel *m_labToolbar;

signals:
    void emitHotkeyEnabled(bool enabled);

public slots:
    void OnHotkeyChanged(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void OnDuplicateHotkey();
    void ResetDefault() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Row
    {
        QKeyListenerLineEdit *edit;
        QLabel *label;
        int id;
        int settingIndex;
    };
    QList<Row> rows() const;
    void retranslateLabels();

    QMap<QKeyListenerLineEdit *, QGlobalShortCut *> m_shortcuts; // entries may be null
    QImage *m_conflictImage = nullptr;
};
